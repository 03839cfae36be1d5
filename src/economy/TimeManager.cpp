/*
 * Adds frame time to a running total, raises an event at set seconds and saves the total on
 * quitting. Start, AddTime and Store all go through EnsureLoaded, so the stored total is read
 * once, before the first addition or write.
 */
#include "economy/TimeManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "save/PrefKeys.h"

namespace game {

double TimeManager::StoredSeconds() const {
  const platform::PreferenceStore& prefs = *GetScene().GetServices().prefs;
  const double stored = prefs.GetInt(timePrefName, save::keys::TimeInApp.defaultValue);
  if (stored < 0 || stored > kMaxPlausibleSeconds) {
    platform::Log::Error("Stored time in app " + std::to_string(static_cast<long long>(stored)) +
                         " s is not plausible; counting from 0");
    return 0;
  }
  return stored;
}

void TimeManager::EnsureLoaded() {
  if (loaded_) return;
  loaded_ = true;
  secInApp = StoredSeconds();
}

void TimeManager::Start() { EnsureLoaded(); }

void TimeManager::Update() { AddTime(GetScene().GetClock().DeltaTime()); }

void TimeManager::AddTime(double seconds) {
  EnsureLoaded();
  secInApp += seconds;
  // The limit comes before the cast because converting a double outside int's range is undefined.
  const int n = static_cast<int>(std::min(std::trunc(secInApp), static_cast<double>(std::numeric_limits<int>::max())));
  if (std::find(timePoints.begin(), timePoints.end(), n) == timePoints.end()) return;
  if (OnTimePointReached.HasSubscribers()) OnTimePointReached.Raise(n);
  // Subscribers run before this extra second. A total of 900.01 gives n = 900 and then becomes
  // 901.01, so the next frame compares 901.
  secInApp += 1.0;
}

void TimeManager::Store() {
  platform::PreferenceStore& prefs = *GetScene().GetServices().prefs;
  EnsureLoaded();
  const double whole = std::clamp(std::trunc(secInApp), 0.0, static_cast<double>(std::numeric_limits<std::int32_t>::max()));
  prefs.SetInt(timePrefName, static_cast<std::int32_t>(whole));
}

void TimeManager::OnApplicationQuit() { Store(); }

}  // namespace game
