/*
 * Subscribes on enable and removes both subscriptions by their stored ids on disable, so enabling
 * again does not double the reports. Each value is turned into an event name and passed to Report,
 * which drops empty names. Matching is exact: a count that went from 9 straight to 11 would report
 * nothing.
 */
#include "economy/AnalyticsEventManager.h"

#include "economy/AttemptsCounter.h"
#include "economy/TimeManager.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "platform/services/DeviceServices.h"

namespace game {

void AnalyticsEventManager::OnEnable() {
  attemptsSub_ = AttemptsCounter::OnAttemptsChanged.Add([this](int n) { AttemptsHandle(n); }, this);
  timeSub_ = TimeManager::OnTimePointReached.Add([this](int s) { TimeHandle(s); }, this);
}

void AnalyticsEventManager::OnDisable() {
  AttemptsCounter::OnAttemptsChanged.Remove(attemptsSub_);
  TimeManager::OnTimePointReached.Remove(timeSub_);
}

std::string_view AnalyticsEventManager::AttemptsEventName(int attempts) {
  switch (attempts) {
    case 10: return "attempts_10";
    case 20: return "attempts_20";
    case 50: return "attempts_50";
    case 100: return "attempts_100";
    default: return {};
  }
}

std::string_view AnalyticsEventManager::TimeEventName(int secs) {
  // The points are in seconds: 10800 / 3600 is three hours, hence time_3.
  switch (secs) {
    case 3600: return "time_1";
    case 10800: return "time_3";
    case 21600: return "time_6";
    default: return {};
  }
}

void AnalyticsEventManager::AttemptsHandle(int attempts) { Report(AttemptsEventName(attempts)); }
void AnalyticsEventManager::TimeHandle(int secs) { Report(TimeEventName(secs)); }

void AnalyticsEventManager::Report(std::string_view eventName) {
  if (eventName.empty()) return;
  GetScene().GetServices().analytics->Report(eventName);
}

}  // namespace game
