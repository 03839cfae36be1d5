// The sound effects switch's toggle: a tap (gated) plays the click first and then flips the switch,
// so switching sound off still clicks and switching it on is silent. The picture shows the
// switch's state; it is set when the toggle is enabled and follows every change while it is.
// Optionally a second image (an icon beside the switch) follows the state too.
#pragma once

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/render/Sprite.h"

namespace platform {
class Button;
class Image;
}  // namespace platform

namespace game {

class SoundButton : public platform::Component {
 public:
  // Layout data.
  platform::Button* btnSound = nullptr;
  platform::Image* btnSoundImage = nullptr;
  platform::Sprite soundOnSprite = nullptr;
  platform::Sprite soundOffSprite = nullptr;
  platform::Image* iconImage = nullptr;
  platform::Sprite iconOnSprite = nullptr;
  platform::Sprite iconOffSprite = nullptr;

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

  void OnButtonPressed();
  void ShowState(bool enabled);

 private:
  platform::Event<bool>::Id sub_ = 0;
};

}  // namespace game
