// The analytics reporter: while enabled it listens to the attempt count and to the play-time
// points and reports one fixed, parameterless event at each milestone (attempts 10, 20, 50,
// 100; one, three and six hours in the app), and nothing at any other count or point.
// Reports are fire-and-forget through the platform's analytics client.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/Singleton.h"

namespace game {

class AnalyticsEventManager : public platform::Singleton<AnalyticsEventManager> {
 public:
  void OnEnable() override;
  void OnDisable() override;

  void AttemptsHandle(int attempts);
  void TimeHandle(int secs);

  // The event for an attempt count or a time point; "" when there is none.
  static std::string_view AttemptsEventName(int attempts);
  static std::string_view TimeEventName(int secs);

 private:
  void Report(std::string_view eventName);
  std::uint64_t attemptsSub_ = 0;
  std::uint64_t timeSub_ = 0;
};

}  // namespace game
