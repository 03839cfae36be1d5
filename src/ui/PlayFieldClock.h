// The timed mode's countdown of the current play field, as the overlays see it: the alert
// and the pause screen stop it while they show, and let it run again afterwards. Both do
// nothing when there is no play field or it has no countdown.
#pragma once

namespace game {

class Timer;

// The countdown of the live play field (GamePlay.timeSlider), or nullptr.
Timer* PlayFieldClock();
void PausePlayFieldClock();
void ResumePlayFieldClock();

}  // namespace game
