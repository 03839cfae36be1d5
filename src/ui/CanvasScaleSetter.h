// On screens much taller than the reference (aspect above 1.86), the canvas matches the
// reference width exactly, so the layout keeps its width and gains height. Decided at start,
// and again whenever the screen changes its shape (a desktop window being resized).
#pragma once

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Math.h"

namespace game {

class CanvasScaleSetter : public platform::Component {
 public:
  static constexpr float kTallAspect = 1.86f;
  void Start() override;
  void OnDestroy() override;

 private:
  void Apply(float aspect);
  float sceneMatch_ = 1;  // the scaler's own setting, used on screens that are not tall
  platform::Event<platform::Vec2>::Id resized_ = 0;
};

}  // namespace game
