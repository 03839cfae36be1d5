// Pointer events as the event system delivers them. Mouse and touch are one pointer.
// A handler is found by walking up from the element under the pointer to the nearest object
// with a component implementing the handler interface.
#pragma once

#include "platform/Math.h"
#include "platform/Ref.h"

namespace platform {

class GameObject;

struct PointerEventData {
  Vec2 position;        // world (screen pixels, y up)
  Vec2 pressPosition;
  Vec2 delta;           // since the last event
  bool dragging = false;  // a drag started after the press
  Ref<GameObject> pointerCurrentRaycast;  // the element under the pointer at press
  Ref<GameObject> pointerPress;           // the object that took the press
};

class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& e) = 0;
};
class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& e) = 0;
};

}  // namespace platform
