// The UI event dispatcher: takes pointer input (from the backend or the automation
// protocol), raycasts the topmost active graphic that takes touches (respecting opacity
// groups) and delivers press, drag start (past a threshold of about 10 reference pixels),
// drag steps and release (telling whether a drag happened) to the nearest handler on the
// element or its ancestors; a release over the pressed element is a click. While the
// component is disabled, no pointer event reaches any element.
#pragma once

#include "platform/Component.h"
#include "platform/ui/Pointer.h"

namespace platform {

class Scene;

class EventSystem : public Component {
 public:
  float dragThreshold = 10;  // reference (canvas) units

  void PointerDown(Vec2 world);
  void PointerMove(Vec2 world);
  void PointerUp(Vec2 world);
  bool IsPressed() const { return pressed_; }

  // The topmost graphic's object under a world point (nullptr if none).
  static GameObject* Raycast(Scene& scene, Vec2 world);

  void OnDisable() override;

 private:
  bool pressed_ = false;
  bool eligibleForClick_ = false;
  PointerEventData data_;
  Ref<GameObject> downHandler_, dragHandler_, clickHandler_;
};

template <class I>
I* FindHandler(GameObject* from, GameObject** owner = nullptr);

}  // namespace platform
