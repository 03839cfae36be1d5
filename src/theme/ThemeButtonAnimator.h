// The hint that draws the eye to the main screen's theme button on the first attempt: the
// button pulses between white and grey every 0.5 s and a pointing hand nudges beside it. Any
// touch (or the held mouse button) ends it; when it ends for any reason the button turns
// white again, the hand hides and "themeButtonAnimated" is stored, so it shows only once.
// The component starts disabled; the main screen enables it when the hint is due.
#pragma once

#include <string>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Routine.h"

namespace platform {
class GameObject;
class Image;
}  // namespace platform

namespace game {

class ThemeButtonAnimator : public platform::Component {
 public:
  std::string prefName = "themeButtonAnimated";
  platform::Ref<platform::Image> themeButton;  // the theme button's image
  platform::Ref<platform::GameObject> hand;

  void OnEnable() override;
  void Update() override;
  void OnDisable() override;

 private:
  platform::Routine Pulse();
  platform::Routine Nudge();
  platform::RoutineId pulse_ = 0, nudge_ = 0;
};

}  // namespace game
