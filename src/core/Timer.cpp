#include "core/Timer.h"

#include <algorithm>

namespace game {

bool Timer::TimeCounts() {
  // Time the player cannot use does not count: the field hidden or paused, a full-screen ad
  // or its announcement on screen, an ending under way.
  return !host || host->TimeCounts();
}

void Timer::SetTimeSlider(float value) {
  if (timeRemaining > 0) CountdownBar::SetTimeSlider(value);
  else if (host) host->OnTimeOver();
}

void Timer::AddSeconds(int secondsToAdd) {
  float t = timeRemaining + static_cast<float>(secondsToAdd);
  t = std::min(t, static_cast<float>(MaxTimeCounter));
  t = std::max(t, 0.f);
  timeRemaining = t;
}

}  // namespace game
