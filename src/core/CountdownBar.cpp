/*
 * Drains a bar through one named repeating call: starting and resuming share the same guarded
 * scheduling, and pausing cancels that call by name.
 */
#include "core/CountdownBar.h"

#include "platform/ui/Graphic.h"

namespace game {

void CountdownBar::ScheduleTick() {
  if (!IsInvoking("ElapseTimer")) InvokeRepeating("ElapseTimer", 0.1f, 0.1f, [this] { ElapseTimer(); });
}

void CountdownBar::Start() { ScheduleTick(); }

void CountdownBar::ElapseTimer() {
  if (!TimeCounts()) return;
  timeRemaining -= 0.1f;
  SetTimeSlider(timeRemaining);
}

void CountdownBar::SetTimeSlider(float value) {
  // With MaxTimeCounter 60, a value of 45 gives a fill of 0.75.
  if (timeRemaining > 0 && imageProgress) imageProgress->SetFillAmount(value / static_cast<float>(MaxTimeCounter));
}

void CountdownBar::PauseTimer() {
  if (IsInvoking("ElapseTimer")) CancelInvoke("ElapseTimer");
}

void CountdownBar::ResumeTimer() { ScheduleTick(); }

}  // namespace game
