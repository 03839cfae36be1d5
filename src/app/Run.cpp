#include "app/Run.h"

#include <chrono>
#include <cstdio>
#include <string>

#include "app/Automation.h"
#include "app/GameApp.h"
#include "platform/Engine.h"
#include "platform/Log.h"

namespace app {

namespace {
platform::RenderBackend ToBackend(RenderMode m) {
  switch (m) {
    case RenderMode::Software: return platform::RenderBackend::Software;
    case RenderMode::None: return platform::RenderBackend::None;
    case RenderMode::Auto: break;
  }
  return platform::RenderBackend::Auto;
}
}  // namespace

int Run(const Options& options) {
  platform::EngineConfig config;
  // The automation protocol runs without a window: frames only run when a command asks.
  config.headless = options.headless || options.automation;
  config.virtualTime = options.headless || options.automation;
  // Headless runs and bots record sound, vibration and links instead of playing them.
  config.recordDevices = options.headless || options.automation;
  config.backend.size = {static_cast<float>(options.width), static_cast<float>(options.height)};
  config.backend.render = ToBackend(options.render);
  config.dataDir = options.dataDir;
  config.seed = options.seed;
  config.lang = options.lang;

  // Ctrl+C and a polite kill quit like closing the window: the quit-time keys are written.
  platform::Engine::InstallQuitSignalHandlers();
  platform::Engine engine(config);
  if (!engine.Init()) {
    std::fprintf(stderr, "blockpuzzle: the engine could not start (see the lines above)\n");
    return 1;
  }
  const auto built = std::chrono::steady_clock::now();
  BuildGame(engine, options.adFill);
  if (platform::Log::DebugEnabled())
    platform::Log::Debug("Start-up: game scene " +
                         std::to_string(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - built).count()) +
                         " ms");

  if (options.automation) {
    AutomationHooks hooks = MakeGameAutomationHooks();
    return RunAutomation(engine, hooks);
  }

  if (options.headless) {
    engine.RunLoop(options.frames < 0 ? 1 : options.frames);
    if (!options.screenshot.empty() && !engine.SaveScreenshot(options.screenshot)) {
      std::fprintf(stderr, "blockpuzzle: cannot write the screenshot %s\n", options.screenshot.c_str());
      return 1;
    }
    return 0;
  }
  // In a window, --frames N quits after N presented frames (start-up can be measured there).
  return engine.RunLoop(options.frames);
}

}  // namespace app
