// The quit confirmation dialog: stay closes it, quit leaves the app half a second later.
// Nothing in the game opens it; the scene decides whether and how it is shown.
#pragma once

#include "platform/Component.h"

namespace game {

class QuitconfirmGame : public platform::Component {
 public:
  void OnStayButtonPressed();
  void OnQuitButtonPressed();
};

}  // namespace game
