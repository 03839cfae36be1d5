// The rating prompt's component: five star buttons, a confirm button, a prompt label and a
// thanks label. A star press lights that star and the ones before it; confirming with at
// least one star thanks the player, hides the stars and the button, ends the rating schedule
// and, for three stars or more, opens the store's review page (a link held as a setting).
// The confirmed state lasts for the process: opened again, the prompt shows only the thanks.
// Its buttons are neither gated nor clicked.
#pragma once

#include <vector>

#include "platform/Component.h"
#include "platform/render/Sprite.h"

namespace platform {
class Button;
class GameObject;
class Image;
}  // namespace platform

namespace game {

class RateScreen : public platform::Component {
 public:
  platform::Sprite uncheckedStar = nullptr;
  platform::Sprite checkedStar = nullptr;
  std::vector<platform::Button*> stars;      // children of the screen, in display order
  platform::Button* confirm = nullptr;
  platform::GameObject* thanksText = nullptr;
  platform::GameObject* labelText = nullptr;
  float countCheckedStars = 0;
  // The confirm button's face before a star is chosen and after (layout data; optional).
  platform::Sprite confirmIdleSprite = nullptr;
  platform::Sprite confirmReadySprite = nullptr;

  void Awake() override;

  void OnStarPressed(platform::Button* star);
  void Confirm();
  void Close();

 private:
  void ShowConfirmFace();
};

}  // namespace game
