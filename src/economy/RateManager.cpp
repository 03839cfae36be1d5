#include "economy/RateManager.h"

#include "economy/TimeManager.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "save/PrefKeys.h"
#include "ui/ExtentionMethods.h"
#include "ui/StackManager.h"

namespace game {

namespace {
platform::PreferenceStore* Prefs(const platform::Component& c) {
  platform::Scene& scene = c.GetScene();
  return scene.HasServices() ? scene.GetServices().prefs : nullptr;
}
}  // namespace

void RateManager::OnEnable() {
  if (platform::PreferenceStore* prefs = Prefs(*this)) {
    currRequriedInterval = prefs->GetInt(reqIntervalPrefName, save::keys::CurrRateInterval.defaultValue);
    isTrackingTime = prefs->GetInt(isRatedPrefName, save::keys::IsRated.defaultValue) == 0;
    isRateScreenReady = prefs->GetInt(isRateScreenReadyPrefName, save::keys::IsRateScreenReady.defaultValue) == 1;
  }
  timeSub_ = TimeManager::OnTimePointReached.Add([this](int s) { HandleTimePoint(s); }, this);
}

void RateManager::OnDisable() { TimeManager::OnTimePointReached.Remove(timeSub_); }

void RateManager::HandleTimePoint(int secInApp) {
  if (!isTrackingTime || secInApp < currRequriedInterval) return;
  isRateScreenReady = true;
  if (currRequriedInterval == 3600) DisableTracking();
  else if (currRequriedInterval == 900) currRequriedInterval = 3600;
}

void RateManager::DisableTracking() {
  isTrackingTime = false;
  if (platform::PreferenceStore* prefs = Prefs(*this)) prefs->SetInt(isRatedPrefName, 1);
}

void RateManager::ShowRateScreen() {
  if (!isRateScreenReady) return;
  StackManager* stack = StackManager::TryInstance();
  platform::GameObject* screen = stack ? stack->rateScreen.Get() : nullptr;
  if (!screen) {
    // A scene without the prompt: it stays due for a scene that has one.
    platform::Log::Error("The rating prompt is due but the scene has no rate screen");
    return;
  }
  ExtentionMethods::Activate(screen);
  isRateScreenReady = false;
}

void RateManager::Store() const {
  platform::PreferenceStore* prefs = Prefs(*this);
  if (!prefs) return;
  prefs->SetInt(reqIntervalPrefName, currRequriedInterval);
  prefs->SetInt(isRateScreenReadyPrefName, isRateScreenReady ? 1 : 0);
}

void RateManager::OnApplicationQuit() { Store(); }

}  // namespace game
