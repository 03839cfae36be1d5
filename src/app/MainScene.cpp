/*
 * Assembles the first scene: screen prefabs are registered, then one Construct call builds the
 * controllers, the event system, the canvas and the screens under it. Because components wake once
 * that tree is complete, the pointers between them can be set by plain assignments after creation.
 * The controllers object is the hub: StackManager receives the canvas and the screen roots, while
 * SplashManager, InputManager and GameController receive the one object they need.
 */
#include "app/MainScene.h"

#include "app/screens/Screens.h"
#include "audio/AudioManager.h"
#include "audio/BackgroundMusic.h"
#include "audio/SoundLibrary.h"
#include "audio/VibrationManager.h"
#include "economy/AnalyticsEventManager.h"
#include "economy/AttemptsCounter.h"
#include "economy/CurrencyManager.h"
#include "economy/InitCloudServices.h"
#include "economy/PercentRecordController.h"
#include "economy/RateManager.h"
#include "economy/TimeManager.h"
#include "localization/LocalizationManager.h"
#include "platform/Engine.h"
#include "platform/Scene.h"
#include "platform/audio/AudioSource.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "theme/ThemeManager.h"
#include "ui/CanvasScaleSetter.h"
#include "ui/CoroutineRunner.h"
#include "ui/GameController.h"
#include "ui/GameInfo.h"
#include "ui/InputManager.h"
#include "ui/SplashManager.h"
#include "ui/StackManager.h"

namespace app {

using platform::GameObject;
using platform::Scene;

namespace {

// The modes the main menu offers, in menu order.
std::vector<game::GameModesInfo> OfferedModes() {
  // TUTORIAL is left out although the game has that mode. The third value matches the entry's
  // place in the list, 0 to 4.
  return {
      {"Classic", game::GameMode::CLASSIC, 0, true},  {"Timed", game::GameMode::TIMED, 1, true},
      {"Blast", game::GameMode::BLAST, 2, true},      {"Advance", game::GameMode::ADVANCE, 3, true},
      {"Rotate", game::GameMode::ROTATE, 4, true},
  };
}

// BuildMainScene fetches StackManager, SplashManager, InputManager and GameController from the
// object returned here and writes through the results at once, so those four must stay on it and
// not move to a child object.
GameObject* BuildControllers(Scene& scene) {
  GameObject* c = scene.CreateObject("Controllers");
  // Texts first: every label that wakes after it finds the table loaded.
  c->AddComponent<game::LocalizationManager>();
  c->AddComponent<game::GameController>();
  c->AddComponent<game::InputManager>();
  c->AddComponent<game::StackManager>();
  c->AddComponent<game::CoroutineRunner>();
  c->AddComponent<game::CurrencyManager>();
  // Filling the fields after AddComponent works because this runs inside Construct, before
  // GameInfo wakes.
  auto* info = c->AddComponent<game::GameInfo>();
  info->gameModesInfo = OfferedModes();
  info->ReviewURL_Google = kReviewUrlAndroid;
  info->ReviewURL_iOS = kReviewUrlIos;
  info->AboutURL = kAboutUrl;
  info->PrivacyPolicyURL = kPrivacyPolicyUrl;
  c->AddComponent<game::PercentRecordController>()->file = "percentile.txt";
  c->AddComponent<game::SplashManager>();
  c->AddComponent<game::ThemeManager>();
  // Play time, games started, the rating schedule, milestone reports, the cloud start.
  GameObject* counters = scene.CreateObject("Counters", c);
  counters->AddComponent<game::TimeManager>();
  counters->AddComponent<game::AttemptsCounter>();
  counters->AddComponent<game::RateManager>();
  counters->AddComponent<game::AnalyticsEventManager>();
  counters->AddComponent<game::InitCloudServices>();

  GameObject* audio = scene.CreateObject("Audio", c);
  game::AssignDefaultSounds(*audio->AddComponent<game::AudioManager>());
  audio->AddComponent<game::VibrationManager>();
  // Music has an object and an AudioSource of its own, so the two sound components do not share
  // one.
  GameObject* music = scene.CreateObject("Music", c);
  music->AddComponent<platform::AudioSource>();
  game::AssignDefaultSounds(*music->AddComponent<game::BackgroundMusic>());
  return c;
}

}  // namespace

// Returns the canvas, passed out through Construct. Prefab registration comes first, so it is done
// before the objects built here wake.
GameObject* BuildMainScene(Scene& scene) {
  using namespace app::screens;
  RegisterScreenPrefabs(scene);
  return scene.Construct([&]() -> GameObject* {
    GameObject* controllers = BuildControllers(scene);
    auto* events = scene.CreateObject("EventSystem")->AddComponent<platform::EventSystem>();

    GameObject* canvas = scene.CreateObject("Canvas");
    // The layout is made for 720 x 1280: screens up to that shape keep its full height (wider
    // ones get room at the sides); on much taller screens the setter matches the width.
    auto* scaler = canvas->AddComponent<platform::CanvasScaler>();
    scaler->referenceResolution = {720, 1280};
    // A match of 1 scales by height alone: a 1200 x 1920 screen gets 1920 / 1280 = 1.5, which
    // makes the canvas 800 wide and leaves 40 units at each side of the layout.
    scaler->matchWidthOrHeight = 1.f;
    canvas->AddComponent<game::CanvasScaleSetter>();

    auto* stack = controllers->GetComponent<game::StackManager>();
    stack->screenParent = canvas;
    // The order of these calls is the order in which the screens are created under the canvas, so
    // moving one can change its place among its siblings.
    stack->mainMenu = BuildMainMenu(scene, canvas);
    stack->selectModeScreen = BuildSelectMode(scene, canvas);
    stack->pauseSceen = BuildPause(scene, canvas);
    stack->gameOverScreen = BuildGameOver(scene, canvas);
    stack->recueScreen = BuildRescue(scene, canvas);
    stack->shopScreen = BuildShop(scene, canvas);
    stack->settingsScreen = BuildSettings(scene, canvas);
    stack->selectLanguageScreen = BuildSelectLanguage(scene, canvas);
    stack->purchaseSuccessScreen = BuildPurchaseSuccess(scene, canvas);
    stack->purchaseFailScreen = BuildPurchaseFail(scene, canvas);
    BuildQuitConfirm(scene, canvas);  // the scene shows it nowhere; kept for a confirmation flow
    stack->alertWindow = BuildAlert(scene, canvas);
    stack->rateScreen = BuildRateScreen(scene, canvas);
    stack->selectThemeScreen = BuildSelectTheme(scene, canvas);

    GameObject* splash = BuildSplash(scene, canvas);
    BuildSaveNotice(scene, canvas);
    // SplashManager is given the CanvasGroup, not the object, so the root that BuildSplash returns
    // must carry one, otherwise _splashScreen is null.
    controllers->GetComponent<game::SplashManager>()->_splashScreen = splash->GetComponent<platform::CanvasGroup>();
    controllers->GetComponent<game::InputManager>()->eventSystem = events;
    controllers->GetComponent<game::GameController>()->UICanvas = canvas;
    return canvas;
  });
}

void BuildMainScene(platform::Engine& engine) { BuildMainScene(engine.GetScene()); }

}  // namespace app
