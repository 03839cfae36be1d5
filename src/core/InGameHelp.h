// The in-game help of one play field, added to it on demand: opens the mode's first-time
// pop-up and the hand demonstration ("Help-Classic"), and removes the hand at the player's
// first press on a shape. It lives from the first help of a game until StopHelp removes it.
#pragma once

#include "save/GameMode.h"
#include "platform/Component.h"
#include "platform/Ref.h"

namespace game {

class InGameHelp : public platform::Component {
 public:
  // The "Help-Classic" screen this component opened, or none.
  platform::Ref<platform::GameObject> helpObject;

  // The first game of TIMED, BLAST, ADVANCE or ROTATE: opens that mode's pop-up and marks it
  // shown; in TIMED the countdown waits while it is on screen. (The play field counts its
  // help as on screen from then on.)
  void StartHelp();
  // Opens the hand demonstration over the play field; false when it could not be shown.
  bool ShowBasicHelp();
  // The player pressed a shape: the hand goes (marked dismissed for good) and so does this
  // component.
  void StopHelp();

  // The help screen of a mode ("Help-TimeMode", ...), or "" for a mode without one.
  static const char* ModeHelpScreen(GameMode mode);

 private:
  // A pause asked for before the countdown's first tick would be undone when it starts; this
  // repeats it once the countdown runs, for as long as the pop-up is still up.
  void HoldCountdown();
  platform::Ref<platform::GameObject> modePopup_;
};

}  // namespace game
