/*
 * Forwards each call to whatever PlayField::Open() yields at that moment, keeping no pointer
 * between calls.
 */
#include "ui/PlayFieldClock.h"

#include "core/PlayField.h"

namespace game {

Timer* PlayFieldClock() { return PlayField::Open().Countdown(); }

void PausePlayFieldClock() { PlayField::Open().PauseCountdown(); }

void ResumePlayFieldClock() { PlayField::Open().ResumeCountdown(); }

}  // namespace game
