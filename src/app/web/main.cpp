// Entry point of the browser build: the page passes the few options its address may carry
// (--lang, --seed, --ad-fill) as arguments; the game is built as on the desktop and handed to
// the browser's frame callback, with the automation protocol as the page's function.
// The effects are synthesised here before the first frame (a page has no threads to make them
// alongside the start-up); the music loop is made inline on the frame after the first one, when
// the background music asks for it, so the page's first frame does not wait for it.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/Automation.h"
#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "audio/SoundLibrary.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/web/BrowserLoop.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  app::ParseResult parsed = app::ParseCommandLine(args);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "blockpuzzle: %s\n", parsed.error.c_str());
    parsed = app::ParseCommandLine({});
  }
  const app::Options& options = parsed.options;

  platform::EngineConfig config;
  config.headless = false;
  config.virtualTime = false;
  config.recordDevices = false;
  config.keepRasters = false;  // the data folder is copied to IndexedDB whole after each change
  config.dataDir = platform::web::kDataDir;
  config.seed = options.seed;
  config.lang = options.lang;

  const auto synthStart = std::chrono::steady_clock::now();
  game::SoundLibrary::Get().WaitForEffects();
  const auto synthMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - synthStart);
  platform::Log::Info("Sounds synthesised in " + std::to_string(synthMs.count()) + " ms");
  auto engine = std::make_unique<platform::Engine>(config);
  if (!engine->Init()) {
    std::fprintf(stderr, "blockpuzzle: the engine could not start (see the lines above)\n");
    return 1;
  }
  app::BuildGame(*engine, options.adFill);
  auto session = std::make_shared<app::AutomationSession>(*engine, app::MakeGameAutomationHooks());
  platform::web::RunInBrowser(std::move(engine), [session](std::string_view line) { return session->Handle(line); });
  return 0;
}
