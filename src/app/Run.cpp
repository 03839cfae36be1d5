#include "app/Run.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "app/Automation.h"
#include "app/GameApp.h"
#include "localization/LocalizationManager.h"
#include "platform/Backend.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/services/DeviceServices.h"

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
// The text of `tag` in the language the game would start in (an explicit --lang, else the
// device's), read straight from the string tables: the engine, and with it the game's own
// texts, did not start. English when the language has no table or the tag.
std::string StartText(const std::string& langOption, std::string_view tag) {
  std::string code = langOption;
  if (code.empty()) code = game::LocalizationManager::CodeForLanguageName(platform::MakeDeviceLanguage()->EnglishName());
  std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const bool safe = !code.empty() && code.size() <= 8 &&
                    std::all_of(code.begin(), code.end(), [](unsigned char c) { return c >= 'a' && c <= 'z'; });
  platform::Resources resources;
  for (const std::string& c : {safe ? code : std::string("en"), std::string("en")}) {
    std::optional<std::string> table = resources.LoadText("strings-" + c + ".xml");
    pugi::xml_document doc;
    if (!table || !doc.load_string(table->c_str())) continue;
    if (auto text = game::LocalizationManager::FindText(doc.child("Resources"), tag)) return *text;
  }
  return {};
}

void TellDataFolderInUse(const std::string& langOption) {
  const std::string text = StartText(langOption, "txt-already-running");
  if (!text.empty()) platform::ShowErrorMessageBox("Block Puzzle", text);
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
    if (engine.DataFolderInUse()) {
      // The log has said why; a player who started the game from a desktop sees it too.
      if (!config.headless) TellDataFolderInUse(options.lang);
      return 1;
    }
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
