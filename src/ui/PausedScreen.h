// The pause screen over the play field: continue, restart (a new play field for the same
// mode) or home (the running game is saved and the play field kept hidden, so choosing the
// same mode again continues it). While it shows, a timed game's countdown is stopped.
#pragma once

#include "platform/Component.h"
#include "platform/Routine.h"

namespace game {

class PausedScreen : public platform::Component {
 public:
  // True once the home button has been used: the closing that follows leaves the countdown
  // stopped (the game is being left). Cleared when the screen shows again, so pausing the
  // continued game later resumes its countdown as usual.
  bool hasGameExit = false;

  void OnEnable() override;
  void OnDisable() override;

  void OnCloseButtonPressed();
  void OnResetButtonPressed();
  void OnHomeButtonPressed();
  platform::Routine ResetGame();
};

}  // namespace game
