#include "ui/PlayFieldClock.h"

#include "core/PlayField.h"
#include "core/Timer.h"

namespace game {

Timer* PlayFieldClock() {
  return PlayField::Open().Countdown();
}

void PausePlayFieldClock() {
  if (Timer* t = PlayFieldClock()) t->PauseTimer();
}

void ResumePlayFieldClock() {
  if (Timer* t = PlayFieldClock()) t->ResumeTimer();
}

}  // namespace game
