#include "ui/Timer_Help.h"

#include "platform/Log.h"
#include "platform/ui/Graphic.h"

namespace game {

void Timer_Help::SetTimeSlider(float value) {
  if (timeRemaining > 0 && imageProgress) imageProgress->SetFillAmount(value / static_cast<float>(MaxTimeCounter));
}

void Timer_Help::ResumeTimer() {
  platform::Log::Error("Resuming Time Slider.");
  ScheduleTick();
}

void Timer_Help::OnDisable() { PauseTimer(); }
void Timer_Help::OnDestroy() { PauseTimer(); }

}  // namespace game
