// On tall screens (aspect above 1.8) spreads the play field: the hint panel moves up and the
// shape panel moves down by 100 x (aspect / 1.77 - 1) canvas units. Decided at start, and
// again whenever the screen changes its shape (a desktop window being resized).
#pragma once

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Math.h"

namespace game {

class GamePlayCanvasFix : public platform::Component {
 public:
  platform::GameObject* hints = nullptr;        // children of the play field; live with it
  platform::GameObject* shapesPanel = nullptr;

  void Start() override;
  void OnDestroy() override;
  // The shift d = (1 - aspect / 1.77) x 100 (negative on tall screens).
  static float Shift(float aspect) { return (1.f - aspect / 1.77f) * 100.f; }

 private:
  void Apply(float aspect);
  float applied_ = 0;  // the shift now in the panels' positions
  platform::Event<platform::Vec2>::Id resized_ = 0;
};

}  // namespace game
