// A display-only countdown bar for a help screen: it drains like the game's countdown but
// never ends anything (the time simply falls below 0), and it stops ticking when disabled.
#pragma once

#include "core/CountdownBar.h"

namespace game {

class Timer_Help : public CountdownBar {
 public:
  void ResumeTimer() override;
  void OnDisable() override;
  void OnDestroy() override;
};

}  // namespace game
