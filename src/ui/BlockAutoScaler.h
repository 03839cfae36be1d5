// Keeps a board cell's touch area the size of its drawn rectangle, late in every frame.
#pragma once

#include "platform/Component.h"

namespace platform {
class HitArea;
}

namespace game {

class BlockAutoScaler : public platform::Component {
 public:
  platform::HitArea* boxCollider2D = nullptr;          // on the cell
  platform::GameObject* rectTransform = nullptr;       // the cell

  void LateUpdate() override;
};

}  // namespace game
