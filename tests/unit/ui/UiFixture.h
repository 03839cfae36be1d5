// The first scene on a headless engine (no rendering, virtual time, a store in memory, the
// recording devices), with a stand-in play field registered under the play field's prefab
// path: a root with a "btn-pause" button and the screens' overlay attached, and a marker that
// counts how many play fields were built (or, when asked, the game's own play field). Helpers run frames, press buttons through their
// click lists and read the screen stack.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/Kit.h"
#include "app/MainScene.h"
#include "app/prefabs/HelpScreens.h"
#include "app/prefabs/PlayField.h"
#include "app/prefabs/TutorialPlayField.h"
#include "app/screens/PlayFieldOverlay.h"
#include "save/GameMode.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "platform/audio/AudioDevice.h"
#include "platform/services/DeviceServices.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "ui/ExtentionMethods.h"
#include "ui/GameController.h"
#include "ui/GamePlayUI.h"
#include "ui/InputManager.h"
#include "ui/StackManager.h"

namespace uitest {

using platform::Engine;
using platform::GameObject;

// Marks a stand-in play field; `built` counts every one created in the process.
struct PlayFieldMarker : platform::Component {
  static inline int built = 0;
  int serial = 0;
  void Awake() override { serial = ++built; }
};

inline GameObject* StandInPlayField(platform::Scene& scene) {
  GameObject* root = scene.CreateObject("NewGamePlay");
  root->Stretch();
  root->AddComponent<PlayFieldMarker>();
  app::kit::IconButton(root, "btn-pause", "icons/pause", app::kit::anchor::TopLeft, {70, -70}, 88);
  app::AttachPlayFieldOverlay(root);
  return root;
}

class UiTest : public ::testing::Test {
 protected:
  // Builds the engine and the scene; `before` runs between Init and the scene (to replace a
  // service or a resource).
  template <class F>
  void Start(F before) {
    platform::Log::SetEchoToStderr(false);
    logHook_ = platform::Log::SetHook([this](platform::LogLevel level, std::string_view text) {
      log.push_back({level, std::string(text)});
    });
    game::GameController::SetGameMode(game::GameMode::CLASSIC);
    platform::EngineConfig c;
    c.headless = true;
    c.virtualTime = true;
    c.backend.size = {720, 1280};
    c.backend.render = platform::RenderBackend::None;
    c.inMemoryStore = true;
    c.recordDevices = true;
    c.seed = 1;
    c.lang = lang;
    engine = std::make_unique<Engine>(c);
    audio = std::make_shared<platform::RecordingAudioDevice>();
    engine->SetAudioDevice(audio);
    ASSERT_TRUE(engine->Init());
    engine->GetServices().links = &links;
    engine->GetServices().network = &network;
    if (!deviceLanguage.empty()) {
      language = platform::FixedLanguage(deviceLanguage);
      engine->GetServices().language = &language;
    }
    if (realPlayField) {
      // The game's play field, with the screens' overlay on it.
      app::RegisterPlayFieldPrefab(Res());
      Res().RegisterPrefab(app::kPlayFieldPrefab, [build = *Res().FindPrefab(app::kPlayFieldPrefab)](platform::Scene& s) {
        GameObject* root = build(s);
        if (root && !root->GetComponent<game::GamePlayUI>()) app::AttachPlayFieldOverlay(root);
        return root;
      });
    } else {
      Res().RegisterPrefab(app::kPlayFieldPrefab, StandInPlayField);
    }
    app::RegisterTutorialPlayFieldPrefab(Res());
    app::RegisterHelpScreenPrefabs(Res());
    if (!firstLaunch) {
      // A player past the tutorial and every first-time help.
      for (const char* key : {"IsTutorCompleted", "isBasicHelpShown", "isHelpShown_TIMED", "isHelpShown_BLAST",
                              "isHelpShown_ADVANCE", "isHelpShown_ROTATE"})
        Prefs().SetInt(key, 1);
    }
    before(*engine);
    app::BuildMainScene(*engine);
  }
  void Start() {
    Start([](Engine&) {});
  }
  void TearDown() override {
    engine.reset();
    platform::Log::SetHook(logHook_);
    platform::Log::SetEchoToStderr(true);
  }

  platform::Scene& Scene() { return engine->GetScene(); }
  platform::Resources& Res() { return *engine->GetServices().resources; }
  platform::PreferenceStore& Prefs() { return *engine->GetServices().prefs; }
  game::StackManager& Stack() { return *game::StackManager::Instance(); }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->Frame();
  }
  void Seconds(double s) { Frames(static_cast<int>(s * 60 + 0.5)); }
  // Lets the input gate open again (it closes for 0.25 s after each accepted press).
  void Settle() { Seconds(0.35); }
  void Back() {
    engine->Post({platform::InputEvent::Type::Back, {}});
    Frames(1);
  }
  // The first object of this name (inactive ones too), below `under` when given.
  GameObject* Find(const std::string& name, GameObject* under = nullptr) {
    return under ? under->FindInChildren(name) : Scene().FindObject(name, false);
  }
  // Fires the button's click list, as a tap that reaches it would.
  void Click(GameObject* button) {
    ASSERT_NE(button, nullptr);
    auto* b = button->GetComponent<platform::Button>();
    ASSERT_NE(b, nullptr) << button->Name();
    b->Click();
  }
  void Click(const std::string& name, GameObject* under) { Click(Find(name, under)); }
  std::vector<std::string> StackNames() { return Stack().screenStack; }
  bool Shown(platform::Ref<GameObject> game::StackManager::*screen) {
    GameObject* o = (Stack().*screen).Get();
    return o && o->ActiveInHierarchy();
  }
  // Clip names played since the last call.
  std::vector<std::string> Sounds() {
    std::vector<std::string> out;
    for (auto& p : audio->Drain()) out.push_back(p.clip);
    return out;
  }
  bool Logged(const std::string& part, platform::LogLevel level = platform::LogLevel::Error) const {
    for (auto& [l, t] : log)
      if (l == level && t.find(part) != std::string::npos) return true;
    return false;
  }
  // Past the splash and the main menu's opening animation, with the gate open.
  void StartAtMenu() {
    Start();
    Seconds(4.2);
  }

  bool realPlayField = false;  // the game's play field instead of the stand-in
  bool firstLaunch = false;    // a fresh installation: the tutorial and the helps are due
  std::string lang;            // --lang (empty: the device language below)
  std::string deviceLanguage;  // English name of the device language ("" : the engine's)
  std::unique_ptr<Engine> engine;
  std::shared_ptr<platform::RecordingAudioDevice> audio;
  platform::RecordingLinks links;
  platform::FixedNetwork network{true};
  platform::FixedLanguage language;
  std::vector<std::pair<platform::LogLevel, std::string>> log;

 private:
  platform::Log::Hook logHook_;
};

}  // namespace uitest
