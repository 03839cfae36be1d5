// A bar that drains with game time: it loses 0.1 s every 0.1 s (a repeating scheduled call
// "ElapseTimer") and shows what is left as the fill of an image, timeRemaining over
// MaxTimeCounter; at zero or below the fill stays where it was. Pausing and resuming are
// idempotent: resuming never doubles the tick rate. On its own it only shows time and ends
// nothing (the help screens' bar); the timed game's countdown (Timer) builds on it.
#pragma once

#include "platform/Component.h"

namespace platform {
class Image;
}

namespace game {

class CountdownBar : public platform::Component {
 public:
  int MaxTimeCounter = 60;
  float timeRemaining = 60.0f;
  platform::Image* imageProgress = nullptr;  // fill amount = timeRemaining / MaxTimeCounter

  void Start() override;
  void ElapseTimer();
  virtual void SetTimeSlider(float _timeRemaining);
  void PauseTimer();
  virtual void ResumeTimer();
  int GetRemainingTime() const { return static_cast<int>(timeRemaining); }
  void SetTime(int timeSeconds) { timeRemaining = static_cast<float>(timeSeconds); }
  bool IsRunning() const { return IsInvoking("ElapseTimer"); }

 protected:
  void ScheduleTick();
  // Whether this tick takes time off (always, for a bar on its own).
  virtual bool TimeCounts() { return true; }
};

}  // namespace game
