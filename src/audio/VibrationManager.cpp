#include "audio/VibrationManager.h"

#include "platform/PreferenceStore.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "platform/services/DeviceServices.h"
#include "save/PrefKeys.h"

namespace game {

namespace {
platform::Services* ServicesOf(const platform::Component& c) {
  platform::Scene& scene = c.GetScene();
  return scene.HasServices() ? &scene.GetServices() : nullptr;
}
}  // namespace

void VibrationManager::Start() {
  platform::Services* services = ServicesOf(*this);
  if (services && services->vibration) services->vibration->Initialise();
  const auto& key = save::keys::IsVibroEnabled;
  const platform::PreferenceStore* prefs = services ? services->prefs : nullptr;
  isVibroEnabled = (prefs ? prefs->GetInt(key.name, key.defaultValue) : key.defaultValue) == 1;
  started_ = true;
}

void VibrationManager::Vibrate() {
  if (!started_ || !isVibroEnabled) return;
  platform::Services* services = ServicesOf(*this);
  if (services && services->vibration) services->vibration->Vibrate(kVibrationMilliseconds);
}

void VibrationManager::ToogleVibroStatus() {
  isVibroEnabled = !isVibroEnabled;
  platform::Services* services = ServicesOf(*this);
  if (services && services->prefs) services->prefs->SetInt(save::keys::IsVibroEnabled.name, isVibroEnabled ? 1 : 0);
  OnVibroStatusChangedEvent.Raise();
}

}  // namespace game
