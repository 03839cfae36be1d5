#include "core/Timer.h"

#include <algorithm>

#include "platform/ui/Graphic.h"

namespace game {

void Timer::ScheduleTick() {
  if (!IsInvoking("ElapseTimer")) InvokeRepeating("ElapseTimer", 0.1f, 0.1f, [this] { ElapseTimer(); });
}

void Timer::Start() { ScheduleTick(); }

void Timer::ElapseTimer() {
  // Time the player cannot use does not count: the field hidden or paused, a full-screen ad
  // or its announcement on screen, an ending under way.
  if (host && !host->TimeCounts()) return;
  timeRemaining -= 0.1f;
  SetTimeSlider(timeRemaining);
}

void Timer::SetTimeSlider(float value) {
  if (timeRemaining > 0) {
    if (imageProgress) imageProgress->SetFillAmount(value / static_cast<float>(MaxTimeCounter));
  } else if (host) {
    host->OnTimeOver();
  }
}

void Timer::AddSeconds(int secondsToAdd) {
  float t = timeRemaining + static_cast<float>(secondsToAdd);
  t = std::min(t, static_cast<float>(MaxTimeCounter));
  t = std::max(t, 0.f);
  timeRemaining = t;
}

void Timer::PauseTimer() {
  if (IsInvoking("ElapseTimer")) CancelInvoke("ElapseTimer");
}

void Timer::ResumeTimer() { ScheduleTick(); }

}  // namespace game
