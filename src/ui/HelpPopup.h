// On each help pop-up ("Help-TimeMode", "Help-Bomb-Mode", "Help-Advance-Mode",
// "Help-Rotate-Mode", "Help-Hints"): its close button closes it through the screen stack, and
// once it is hidden the play field hears of it (the countdown resumes, the hand demonstration
// and the rating prompt may follow). A hidden pop-up is never shown again: it removes itself.
#pragma once

#include "platform/Component.h"

namespace game {

class HelpPopup : public platform::Component {
 public:
  void OnCloseButtonPressed();
  void OnEnable() override;
  void OnDisable() override;

 private:
  bool shown_ = false;  // it has been on screen, so hiding it is a close
};

}  // namespace game
