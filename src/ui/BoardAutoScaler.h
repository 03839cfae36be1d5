// Sizes the board to the canvas: the board is as wide as the canvas allows (less a margin on
// each side) up to `maxSize`, and its grid's cells are recomputed every frame to fill that
// width. `Size()` is the cell width over the size shapes are drawn at (56), so a lifted shape
// matches the board's cells.
#pragma once

#include "core/Ports.h"
#include "platform/Component.h"

namespace platform {
class GridLayoutGroup;
}

namespace game {

class BoardAutoScaler : public platform::Component, public IBoardScale {
 public:
  static constexpr float DefaultSize = 56.0f;

  float maxSize = 680;
  float minPadding = 20;
  float spacing = 0;
  int cellAmount = 10;
  platform::GridLayoutGroup* gridLayout = nullptr;     // on the same object
  platform::GameObject* canvasRectTransform = nullptr;  // the enclosing scaled canvas

  void Awake() override;
  void Update() override { ChangeSize(); }
  float Size() const override;
  // Width from the canvas, then cell size. The cell count follows the grid's column count
  // when it has one (a restored board may differ from the configured size).
  void ChangeSize();
};

}  // namespace game
