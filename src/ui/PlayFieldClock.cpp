/*
 * Finds the timer anew through the play field's GamePlay on each call, so no pointer is kept
 * across a replaced field.
 */
#include "ui/PlayFieldClock.h"

#include "core/GamePlay.h"
#include "core/PlayFieldParts.h"
#include "core/Timer.h"

namespace game {

Timer* PlayFieldClock() {
  GamePlay* play = OpenPlayFieldPart<GamePlay>();
  return play ? play->timeSlider : nullptr;
}

void PausePlayFieldClock() {
  if (Timer* t = PlayFieldClock()) t->PauseTimer();
}

void ResumePlayFieldClock() {
  if (Timer* t = PlayFieldClock()) t->ResumeTimer();
}

}  // namespace game
