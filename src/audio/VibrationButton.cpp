/*
 * A press on the button passes the gate and then asks the manager to invert the vibration switch.
 * The manager's event leads back to the button, which redraws its picture and icon, so the button
 * keeps no copy of the switch.
 */
#include "audio/VibrationButton.h"

#include "audio/ToggleLook.h"
#include "audio/VibrationManager.h"
#include "platform/ui/Button.h"
#include "core/ButtonPress.h"

namespace game {

namespace {
bool VibrationOn() {
  VibrationManager* v = VibrationManager::Instance();
  return v ? v->isVibroEnabled : true;
}
}  // namespace

void VibrationButton::Start() {
  if (btnVibro) btnVibro->onClick.Add([this] { OnButtonPressed(); }, this);
}

void VibrationButton::OnEnable() {
  // Subscribing is paired with OnDisable; the draw that follows catches changes made while the
  // button was disabled.
  sub_ = VibrationManager::OnVibroStatusChangedEvent.Add([this] { ShowState(VibrationOn()); }, this);
  ShowState(VibrationOn());
}

void VibrationButton::OnDisable() { VibrationManager::OnVibroStatusChangedEvent.Remove(sub_); }

void VibrationButton::OnButtonPressed() {
  if (!press::GateAndClick()) return;
  if (VibrationManager* v = VibrationManager::Instance()) v->ToogleVibroStatus();
}

void VibrationButton::ShowState(bool enabled) {
  ShowToggleState(btnVibroImage, vibroOnSprite, vibroOffSprite, enabled);
  ShowToggleState(iconImage, iconOnSprite, iconOffSprite, enabled);
}

}  // namespace game
