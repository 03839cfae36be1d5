/*
 * Holds the vibration switch, mirrors it to the preference store, and passes a buzz to the
 * device's service only once Start has run and while the switch is on.
 */
#include "audio/VibrationManager.h"

#include "platform/PreferenceStore.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "platform/services/DeviceServices.h"
#include "save/PrefKeys.h"

namespace game {

void VibrationManager::Start() {
  platform::Services& services = GetScene().GetServices();
  services.vibration->Initialise();
  isVibroEnabled = save::Read(*services.prefs, save::keys::IsVibroEnabled) == 1;
  started_ = true;
}

void VibrationManager::Vibrate() {
  if (!started_ || !isVibroEnabled) return;
  GetScene().GetServices().vibration->Vibrate(kVibrationMilliseconds);
}

void VibrationManager::ToogleVibroStatus() {
  isVibroEnabled = !isVibroEnabled;
  save::Write(*GetScene().GetServices().prefs, save::keys::IsVibroEnabled, isVibroEnabled ? 1 : 0);
  // Raised last, so a listener that reads isVibroEnabled sees the new value.
  OnVibroStatusChangedEvent.Raise();
}

}  // namespace game
