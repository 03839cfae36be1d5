// Opening and closing screens. Opening shows the screen on top, starts its pop-up animation
// and pushes its name on the screen stack; closing pops the name at once and hides the screen
// (after its close animation, if it has one).
#pragma once

namespace platform {
class GameObject;
}

namespace game {

class ExtentionMethods {
 public:
  static void Activate(platform::GameObject* target);
  static void Deactivate(platform::GameObject* target);
  // Start only the open (or close) animation; false when the target has no PopupAnimation.
  static bool OnWindowActivateLoad(platform::GameObject* target);
  static bool OnWindowRemove(platform::GameObject* target);
};

}  // namespace game
