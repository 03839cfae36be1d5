/*
 * Shared helpers for button handlers: the input gate, the button sounds and null-tolerant access
 * to the scene's services.
 */
#include "ui/ButtonPress.h"

#include "audio/AudioManager.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "ui/InputManager.h"

namespace game::press {

bool Gate() {
  InputManager* gate = InputManager::TryInstance();
  // Without an input manager every press is accepted.
  return gate ? gate->canInput(0.25f, true) : true;
}

void Click() {
  if (AudioManager* audio = AudioManager::TryInstance()) audio->PlayButtonClickSound();
}

// A refused press makes no sound, and the caller should drop it.
bool GateAndClick() {
  if (!Gate()) return false;
  Click();
  return true;
}

void GameOverSound() {
  if (AudioManager* audio = AudioManager::TryInstance()) audio->PlayGameOverSound();
}

// Null when there is no current scene or it has no services, so callers must check.
platform::Services* ServicesOrNull() {
  platform::Scene* scene = platform::Scene::Current();
  return scene && scene->HasServices() ? &scene->GetServices() : nullptr;
}

platform::PreferenceStore* Prefs() {
  platform::Services* s = ServicesOrNull();
  return s ? s->prefs : nullptr;
}

}  // namespace game::press
