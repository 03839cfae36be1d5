/*
 * Assembles the scene in two stages: one Construct call makes the controllers, music, canvas and
 * event system, then the play field prefab is instantiated under the finished canvas. The prefab
 * is registered and the mode set before either stage.
 */
#include "GameScene.h"

#include "app/prefabs/PlayField.h"
#include "audio/AudioManager.h"
#include "audio/BackgroundMusic.h"
#include "audio/SoundLibrary.h"
#include "audio/VibrationManager.h"
#include "save/GameMode.h"
#include "economy/CurrencyManager.h"
#include "localization/LocalizationManager.h"
#include "platform/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "theme/ThemeManager.h"
#include "ui/CanvasScaleSetter.h"
#include "ui/GameController.h"

namespace app {

void BuildGameScene(platform::Engine& engine) {
  platform::Scene& scene = engine.GetScene();
  // Dereferences the resources service, so that pointer must already be set; the Instantiate call
  // at the end looks for the prefab under kPlayFieldPrefab.
  RegisterPlayFieldPrefab(*engine.GetServices().resources);
  // Only a default: the play field reads the mode when it starts, on the first frame, so a caller
  // can still change it after this function returns.
  game::SetCurrentMode(game::GameMode::CLASSIC);
  scene.Construct([&]() -> platform::GameObject* {
    platform::GameObject* controllers = scene.CreateObject("Controllers");
    controllers->AddComponent<game::GameController>();
    controllers->AddComponent<game::ThemeManager>();
    controllers->AddComponent<game::LocalizationManager>();
    controllers->AddComponent<game::CurrencyManager>();
    game::AssignDefaultSounds(*controllers->AddComponent<game::AudioManager>());
    controllers->AddComponent<game::VibrationManager>();
    platform::GameObject* music = scene.CreateObject("BackgroundMusic");
    game::AssignDefaultSounds(*music->AddComponent<game::BackgroundMusic>());

    platform::GameObject* canvas = scene.CreateObject("Canvas");
    auto* scaler = canvas->AddComponent<platform::CanvasScaler>();
    scaler->referenceResolution = {720, 1280};
    scaler->matchWidthOrHeight = 1;  // screens wider than the reference keep the full height
    canvas->AddComponent<game::CanvasScaleSetter>();
    scene.CreateObject("EventSystem")->AddComponent<platform::EventSystem>();
    return canvas;
  });
  // Found by name, so this string must match the one given to CreateObject above.
  platform::GameObject* canvas = scene.FindObject("Canvas");
  // If instantiation yields null, the scene is left without a play field and nothing is reported
  // to the caller.
  if (platform::GameObject* field = scene.Instantiate(kPlayFieldPrefab, canvas)) field->SetName("GamePlay");
}

}  // namespace app
