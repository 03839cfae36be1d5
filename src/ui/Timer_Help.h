// A display-only countdown bar for a help screen: it runs like the game's countdown but never
// ends anything (the time simply falls below 0), and it stops ticking when disabled.
#pragma once

#include "core/Timer.h"

namespace game {

class Timer_Help : public Timer {
 public:
  void SetTimeSlider(float _timeRemaining) override;
  void ResumeTimer() override;
  void OnDisable() override;
  void OnDestroy() override;
};

}  // namespace game
