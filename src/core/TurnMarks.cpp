/*
 * Recomputes each mark from the mode, the container's shape and rotateDict on every late update,
 * so a placed or replaced shape needs no notification.
 */
#include "core/TurnMarks.h"

#include "core/BlockShapeSpawner.h"
#include "save/GameMode.h"
#include "core/ShapeInfo.h"
#include "platform/GameObject.h"

namespace game {

void TurnMarks::LateUpdate() {
  if (!spawner) return;
  const bool rotateMode = CurrentMode() == GameMode::ROTATE;
  for (size_t i = 0; i < kMax; ++i) {
    platform::GameObject* mark = marks[i].Get();
    if (!mark) continue;
    bool show = false;
    if (rotateMode && i < spawner->ShapeContainers.size()) {
      const ShapeInfo* s = BlockShapeSpawner::ShapeIn(spawner->ShapeContainers[i].Get());
      show = s && spawner->rotateDict.count(s->ShapeID) > 0;
    }
    // The active flag is written only when it changes.
    if (mark->ActiveSelf() != show) mark->SetActive(show);
  }
}

}  // namespace game
