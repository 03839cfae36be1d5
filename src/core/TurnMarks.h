// The rotate mode's cue: a small turn mark beside every offered shape that a tap can turn.
// The marks sit under the shapes (a lifted shape passes over them) and follow the offer:
// shown only in the rotate mode, only while the container holds a turnable shape.
#pragma once

#include <array>

#include "platform/Component.h"
#include "platform/Ref.h"

namespace platform {
class GameObject;
}

namespace game {

class BlockShapeSpawner;

class TurnMarks : public platform::Component {
 public:
  static constexpr size_t kMax = 4;
  BlockShapeSpawner* spawner = nullptr;  // on the same object
  // Mark i belongs to the spawner's container i.
  std::array<platform::Ref<platform::GameObject>, kMax> marks{};

  void LateUpdate() override;
};

}  // namespace game
