// Snaps a grid's spacing and cell size to whole screen pixels once, when it is created, so
// the gaps between its cells are drawn crisp (ties round to the even pixel).
#pragma once

#include "platform/Component.h"
#include "platform/Math.h"

namespace platform {
class CanvasScaler;
class GridLayoutGroup;
}  // namespace platform

namespace game {

class BoardScaler : public platform::Component {
 public:
  platform::GridLayoutGroup* _gridLayoutGroup = nullptr;
  platform::CanvasScaler* _canvasScaler = nullptr;
  platform::Vec2 _startSpacing;
  platform::Vec2 pixelFact, araundPixel, adaptiveSpacing;

  void Awake() override;
  void UpdateSpacing();
};

}  // namespace game
