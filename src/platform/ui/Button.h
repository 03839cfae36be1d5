// A button: a click list, an interactable switch, and a pressed look (a tint of its target
// graphic and a slight shrink while held). Clicks are ignored when the button, or an opacity
// group above it, is not interactable.
#pragma once

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/ui/Pointer.h"

namespace platform {

class Graphic;

class Button : public Component, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler {
 public:
  Event<> onClick;
  bool interactable = true;
  Graphic* targetGraphic = nullptr;  // default: the graphic on the same object
  Color normalColor = Color::White();
  Color pressedColor{0.85f, 0.85f, 0.85f, 1};
  Color disabledColor{0.6f, 0.6f, 0.6f, 0.7f};
  float pressedScale = 0.95f;

  bool IsInteractable() const;
  void SetInteractable(bool v);
  // Fires the click list as a press would (tests, automation helpers).
  void Click();

  void Awake() override;
  void OnDisable() override;
  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnPointerClick(PointerEventData& e) override;

 private:
  void ApplyLook(bool pressed);
  bool held_ = false;
  Vec2 restScale_{1, 1};
};

}  // namespace platform
