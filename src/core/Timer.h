// The countdown of TIMED mode, drawn as a bar that empties (CountdownBar): it gains time
// from cleared lines and rescues within [0, MaxTimeCounter], and ends the game when it runs
// out. A tick while the play field is out of play (hidden, paused, under a full-screen ad or
// its announcement, ending) takes nothing off.
#pragma once

#include "core/CountdownBar.h"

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

class Timer : public CountdownBar {
 public:
  // The game this countdown times (null: a bar that only shows time, never held, never
  // ending anything); it outlives the timer.
  ICountdownHost* host = nullptr;

  void SetTimeSlider(float _timeRemaining) override;
  void AddSeconds(int secondsToAdd);

 protected:
  bool TimeCounts() override;
};

}  // namespace game
