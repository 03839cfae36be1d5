/*
 * Turns play-time points into a due flag, and the flag into an opened screen. Enabling loads the
 * schedule from preferences and subscribes to TimeManager's event; each point then passes through
 * HandleTimePoint, and ShowRateScreen uses up the flag. DisableTracking writes its key at once,
 * while Store writes the other two on quitting.
 */
#include "economy/RateManager.h"

#include "core/Ports.h"
#include "economy/TimeManager.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "save/PrefKeys.h"

namespace game {

void RateManager::OnEnable() {
  const platform::PreferenceStore& prefs = *GetScene().GetServices().prefs;
  currRequriedInterval = prefs.GetInt(reqIntervalPrefName, save::keys::CurrRateInterval.defaultValue);
  // The stored value is the inverse of the field: 0 means tracking goes on.
  isTrackingTime = prefs.GetInt(isRatedPrefName, save::keys::IsRated.defaultValue) == 0;
  isRateScreenReady = prefs.GetInt(isRateScreenReadyPrefName, save::keys::IsRateScreenReady.defaultValue) == 1;
  timeSub_ = TimeManager::OnTimePointReached.Add([this](int s) { HandleTimePoint(s); }, this);
}

void RateManager::OnDisable() { TimeManager::OnTimePointReached.Remove(timeSub_); }

void RateManager::HandleTimePoint(int secInApp) {
  // From an interval of 900, point 900 sets the flag and moves the interval to 3600; point 3600
  // sets it again and ends tracking.
  if (!isTrackingTime || secInApp < currRequriedInterval) return;
  isRateScreenReady = true;
  if (currRequriedInterval == 3600) DisableTracking();
  else if (currRequriedInterval == 900) currRequriedInterval = 3600;
}

void RateManager::DisableTracking() {
  isTrackingTime = false;
  GetScene().GetServices().prefs->SetInt(isRatedPrefName, 1);
}

void RateManager::ShowRateScreen() {
  if (!isRateScreenReady) return;
  IScreens* screens = Port<IScreens>();
  platform::GameObject* screen = screens ? screens->GetScreen(IScreens::Screen::Rate) : nullptr;
  if (!screen) {
    // A scene without the prompt: it stays due for a scene that has one.
    platform::Log::Error("The rating prompt is due but the scene has no rate screen");
    return;
  }
  screens->Open(screen);
  isRateScreenReady = false;
}

void RateManager::Store() const {
  platform::PreferenceStore& prefs = *GetScene().GetServices().prefs;
  prefs.SetInt(reqIntervalPrefName, currRequriedInterval);
  prefs.SetInt(isRateScreenReadyPrefName, isRateScreenReady ? 1 : 0);
}

void RateManager::OnApplicationQuit() { Store(); }

}  // namespace game
