// The rating schedule: the prompt becomes due when the total play time passes 900 s and again
// when it passes 3600 s, and opens at the next occasion the game offers it (a game start
// without a help pop-up, a help pop-up's close, the home buttons of pause and game over).
// After the second due prompt, or once the player has confirmed a rating, tracking ends for
// good ("isRated" 1, stored at once). The next interval and a prompt that is due but not yet
// shown are stored only when the app quits; a run that ends otherwise loses a prompt that
// became due in it.
#pragma once

#include <cstdint>

#include "core/Ports.h"
#include "platform/Singleton.h"

namespace game {

class RateManager : public platform::Singleton<RateManager>, public IRatePrompt {
 public:
  static constexpr const char* isRatedPrefName = "isRated";
  static constexpr const char* reqIntervalPrefName = "currRateInterval";
  static constexpr const char* isRateScreenReadyPrefName = "isRateScreenReady";

  int currRequriedInterval = 900;
  bool isTrackingTime = true;
  bool isRateScreenReady = false;

  void OnEnable() override;
  void OnDisable() override;
  void OnApplicationQuit() override;

  // A play-time point was reached: makes the prompt due when tracking and past the interval.
  void HandleTimePoint(int secInApp);
  // Ends the schedule: no prompt becomes due any more ("isRated" = 1).
  void DisableTracking();
  // Opens the rating prompt if one is due, and marks it shown.
  void ShowRateScreen() override;
  // Writes the interval and the due flag (the quit-time keys).
  void Store() const;

 private:
  std::uint64_t timeSub_ = 0;
};

}  // namespace game
