/*
 * Assembles the game on an engine and connects the automation protocol to it. BuildGame sets up
 * prefabs, scene and ad controllers in that order. The hooks hold no engine or scene pointer:
 * handlers get the engine with each command, and the snapshot looks up its managers afresh each
 * time.
 */
#include "app/AutomationHooks.h"
#include "app/GameApp.h"

#include <memory>

#include "app/AdsAutomation.h"
#include "app/MainScene.h"
#include "app/PlayFieldAutomation.h"
#include "app/ScreenAutomation.h"
#include "app/ThemeAutomation.h"
#include "app/prefabs/AdScreens.h"
#include "app/prefabs/HelpScreens.h"
#include "app/prefabs/PlayField.h"
#include "app/prefabs/TutorialPlayField.h"
#include "economy/AttemptsCounter.h"
#include "economy/CurrencyManager.h"
#include "economy/RateManager.h"
#include "economy/TimeManager.h"
#include "platform/Engine.h"

namespace app {

void BuildGame(platform::Engine& engine, int adFillPercent) {
  platform::Scene& scene = engine.GetScene();
  // The prefabs go into the engine's resources before BuildMainScene runs, so they are already
  // registered while the scene is being built.
  RegisterPlayFieldPrefab(*engine.GetServices().resources);
  RegisterTutorialPlayFieldPrefab(*engine.GetServices().resources);
  RegisterHelpScreenPrefabs(*engine.GetServices().resources);
  platform::GameObject* canvas = BuildMainScene(scene);
  platform::GameObject* controllers = scene.FindObject("Controllers", false);
  AddAdControllers(engine, controllers, canvas, adFillPercent);
}

AutomationHooks MakeGameAutomationHooks() {
  AutomationHooks hooks;
  // The cache is shared because std::function copies its callable: copies of the hooks then use
  // one cache, which lives as long as the last of them.
  hooks.fillState = [themes = std::make_shared<ThemeListCache>()](nlohmann::json& state) {
    FillScreenState(state);
    // InScene gives nullptr when the scene has no such manager; the key is then left untouched and
    // stays null in the answer.
    if (game::CurrencyManager* coins = InScene<game::CurrencyManager>()) state["coins"] = coins->GetCoinBalance();
    FillThemeState(state, themes.get());
    state["playfield"] = PlayFieldState();
    if (game::TimeManager* time = InScene<game::TimeManager>()) state["time_in_app"] = time->SecondsInApp();
    if (game::AttemptsCounter* attempts = InScene<game::AttemptsCounter>()) state["attempts"] = attempts->GetCount();
    if (game::RateManager* rate = InScene<game::RateManager>()) state["rate_due"] = rate->isRateScreenReady;
  };
  // Indexing a const json with a missing key is undefined, so this relies on the protocol having
  // checked the fields first.
  hooks.dragShape = [](const nlohmann::json& cmd, platform::Engine& engine) {
    return DragShape(engine, cmd["container"].get<int>(), cmd["row"].get<int>(), cmd["column"].get<int>());
  };
  hooks.tapShape = [](const nlohmann::json& cmd, platform::Engine& engine) {
    return TapShape(engine, cmd["container"].get<int>());
  };
  hooks.ads = [](const nlohmann::json& cmd, platform::Engine& engine) { return AdsCommand(engine, cmd); };
  hooks.ad = [](const nlohmann::json& cmd, platform::Engine& engine) { return AdCommand(engine, cmd); };
  return hooks;
}

}  // namespace app
