// The hand demonstration on the "Help-Classic" screen: one second after the screen starts,
// the hand appears beside the first shape container and then, in a loop, glides onto the
// board and back, showing the drag a new player has to make. The loop ends with the screen.
#pragma once

#include "platform/Component.h"
#include "platform/Math.h"

namespace platform {
class Image;
}

namespace game {

class HelpClassic : public platform::Component {
 public:
  platform::Image* handImage = nullptr;               // the hand picture (layout data)
  platform::GameObject* handRectTransform = nullptr;  // its layout rectangle
  platform::Vec2 firstPosition{0, 0};   // world position beside the first container
  platform::Vec2 secondPosition{0, 0};  // anchored position on the board

  void Start() override;
  void OnDestroy() override;
  void StartHelp();
  void AnimateInLoop();
};

}  // namespace game
