// Builders of the first scene's fixed screens, one file each. Every builder runs inside
// Scene::Construct, creates its screen under `canvas` (inactive, except where noted), binds
// its buttons to the screen's component and returns the screen's root object, named as the
// screen stack knows it. The scene (MainScene.cpp) hands the roots to StackManager.
#pragma once

#include <string>
#include <string_view>

namespace platform {
class GameObject;
class Scene;
}  // namespace platform

namespace app::screens {

using platform::GameObject;
using platform::Scene;

GameObject* BuildMainMenu(Scene& scene, GameObject* canvas);        // "MainScreen"
GameObject* BuildSelectMode(Scene& scene, GameObject* canvas);      // "SelectMode"
GameObject* BuildPause(Scene& scene, GameObject* canvas);           // "Paused"
GameObject* BuildGameOver(Scene& scene, GameObject* canvas);        // "GameOver"
GameObject* BuildSettings(Scene& scene, GameObject* canvas);        // "Settings"
GameObject* BuildSelectLanguage(Scene& scene, GameObject* canvas);  // "SelectLanguage"
GameObject* BuildPurchaseSuccess(Scene& scene, GameObject* canvas); // "PurchaseSuccess"
GameObject* BuildPurchaseFail(Scene& scene, GameObject* canvas);    // "PurchaseFail"
GameObject* BuildQuitConfirm(Scene& scene, GameObject* canvas);     // "QuitConfirm"
GameObject* BuildAlert(Scene& scene, GameObject* canvas);           // "AlertWindow"
GameObject* BuildRescue(Scene& scene, GameObject* canvas);          // "Rescue"
GameObject* BuildShop(Scene& scene, GameObject* canvas);            // "Shop"
GameObject* BuildRateScreen(Scene& scene, GameObject* canvas);      // "RateScreen"
GameObject* BuildSplash(Scene& scene, GameObject* canvas);          // "Splash", active
GameObject* BuildSelectTheme(Scene& scene, GameObject* canvas);     // "SelectTheme"
GameObject* BuildSaveNotice(Scene& scene, GameObject* canvas);      // "SaveNotice" (and "DamageNotice"), shown by their components

// The prefab path of one language entry (the language list's template).
inline constexpr std::string_view kLanguageButtonPrefab = "Prefabs/UI/LanguageButton";
// The prefab path of one theme entry (the theme list's template).
inline constexpr std::string_view kThemeButtonPrefab = "Prefabs/UI/ThemeButton";
// Registers the prefabs the screens instantiate at run time (the language and theme entries).
void RegisterScreenPrefabs(Scene& scene);
void RegisterThemeButtonPrefab(Scene& scene);

// Draw orders of the screens shown directly over the play field (see kit::Overlay).
inline constexpr int kPauseOrder = 2;
inline constexpr int kAlertOrder = 4;
inline constexpr int kSplashOrder = 100;
inline constexpr int kNoticeOrder = 200;  // the save notice, above everything (takes no touch)

}  // namespace app::screens
