// On screens much taller than the reference (aspect above 1.86), the canvas matches the
// reference width exactly, so the layout keeps its width and gains height.
#pragma once

#include "platform/Component.h"

namespace game {

class CanvasScaleSetter : public platform::Component {
 public:
  static constexpr float kTallAspect = 1.86f;
  void Start() override;
};

}  // namespace game
