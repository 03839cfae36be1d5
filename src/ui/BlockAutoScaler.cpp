/*
 * Copies the rectangle's size to the hit area once both are set.
 */
#include "ui/BlockAutoScaler.h"

#include "platform/ui/HitArea.h"

namespace game {

void BlockAutoScaler::LateUpdate() {
  if (boxCollider2D && rectTransform) boxCollider2D->size = rectTransform->RectSize();
}

}  // namespace game
