#include "core/ButtonPress.h"

#include "core/Ports.h"
#include "platform/Scene.h"
#include "platform/Services.h"

namespace game::press {

bool Gate() {
  IInputGate* gate = Port<IInputGate>();
  return gate ? gate->canInput(0.25f, true) : true;
}

void Click() {
  if (ISoundEffects* audio = Port<ISoundEffects>()) audio->PlayButtonClickSound();
}

bool GateAndClick() {
  if (!Gate()) return false;
  Click();
  return true;
}

void GameOverSound() {
  if (ISoundEffects* audio = Port<ISoundEffects>()) audio->PlayGameOverSound();
}

platform::Services* ServicesOrNull() {
  platform::Scene* scene = platform::Scene::Current();
  return scene && scene->HasServices() ? &scene->GetServices() : nullptr;
}

platform::PreferenceStore* Prefs() {
  platform::Services* s = ServicesOrNull();
  return s ? s->prefs : nullptr;
}

}  // namespace game::press
