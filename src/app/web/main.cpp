// Entry point of the browser build: the page passes the few options its address may carry
// (--lang, --seed, --ad-fill) as arguments; the game is built as on the desktop and handed to
// the browser's frame callback, with the automation protocol as the page's function.
// The effects and the music loop are made inline on the frame after the first one, when the
// background music asks for them (a page has no threads to make them alongside the start-up),
// so the page's first frame waits for neither; a sound played before then makes the effects
// where it is played.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/Automation.h"
#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "platform/Engine.h"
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
