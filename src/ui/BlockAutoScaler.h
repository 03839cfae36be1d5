// Keeps a board cell's touch area the size of its drawn rectangle, late in every frame.
#pragma once

#include "platform/Component.h"

namespace platform {
class HitArea;
}

namespace game {

class BlockAutoScaler : public platform::Component {
 public:
  // Both set when the cell is built, before its first frame: while the copied size stands
  // the component is not called, so a later change of these two would go unnoticed.
  platform::HitArea* boxCollider2D = nullptr;          // on the cell
  platform::GameObject* rectTransform = nullptr;       // the cell

  void LateUpdate() override;
};

}  // namespace game
