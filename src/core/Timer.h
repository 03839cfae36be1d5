// The countdown of TIMED mode, drawn as a bar that empties: it loses 0.1 s every 0.1 s of
// game time (a repeating scheduled call "ElapseTimer"), gains time from cleared lines and
// rescues within [0, MaxTimeCounter], and ends the game when it runs out. Pausing and
// resuming are idempotent: resuming never doubles the tick rate. A tick while the play field
// is out of play (hidden, paused, under a full-screen ad or its announcement, ending) takes
// nothing off.
#pragma once

#include "platform/Component.h"

namespace platform {
class Image;
}

namespace game {

// What the countdown needs of the game it times: whether time counts now (the field in play),
// and the call when it has run out.
class ICountdownHost {
 public:
  virtual bool TimeCounts() = 0;
  virtual void OnTimeOver() = 0;

 protected:
  ~ICountdownHost() = default;
};

class Timer : public platform::Component {
 public:
  // The game this countdown times (null: a bar that only shows time, never held, never
  // ending anything); it outlives the timer.
  ICountdownHost* host = nullptr;
  int MaxTimeCounter = 60;
  float timeRemaining = 60.0f;
  platform::Image* imageProgress = nullptr;  // fill amount = timeRemaining / MaxTimeCounter

  void Start() override;
  void ElapseTimer();
  virtual void SetTimeSlider(float _timeRemaining);
  void AddSeconds(int secondsToAdd);
  void PauseTimer();
  virtual void ResumeTimer();
  int GetRemainingTime() const { return static_cast<int>(timeRemaining); }
  void SetTime(int timeSeconds) { timeRemaining = static_cast<float>(timeSeconds); }
  bool IsRunning() const { return IsInvoking("ElapseTimer"); }

 protected:
  void ScheduleTick();
};

}  // namespace game
