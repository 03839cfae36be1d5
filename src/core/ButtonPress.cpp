/*
 * Looks each port up at the moment of the press and keeps nothing between calls; GateAndClick
 * stays silent when Gate refuses the press.
 */
#include "core/ButtonPress.h"

#include "core/Ports.h"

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

}  // namespace game::press
