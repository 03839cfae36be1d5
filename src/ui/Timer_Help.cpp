/*
 * Starts ticking again through ScheduleTick(), and stops through PauseTimer() on both disable and
 * destroy.
 */
#include "ui/Timer_Help.h"

#include "platform/Log.h"

namespace game {

void Timer_Help::ResumeTimer() {
  platform::Log::Error("Resuming Time Slider.");
  ScheduleTick();
}

void Timer_Help::OnDisable() { PauseTimer(); }
void Timer_Help::OnDestroy() { PauseTimer(); }

}  // namespace game
