// The rescue screen's component: names the reason of the ending and takes the player's
// choice: a rewarded video (free rescue), 200 coins, or giving up (game over). The screen
// stays open until a rescue is paid or the player gives up.
#pragma once

#include "platform/Component.h"

namespace platform {
class Button;
class Text;
}  // namespace platform

namespace game {

class Rescue : public platform::Component {
 public:
  static constexpr int kCoinPrice = 200;

  platform::Button* btnWatchVideo = nullptr;  // has an opacity group
  platform::Text* txtRescueReason = nullptr;
  platform::GameObject* BlackBg = nullptr;

  // The screen is shown: reason text, video button fully opaque.
  void OnEnable() override;
  void OnRescueUsingWatchVideo();
  void OnRewardedFinished();
  void OnRescueUsingCoins();
  void OnCloseButtonPressed();

 private:
  void HideAndClose();
};

}  // namespace game
