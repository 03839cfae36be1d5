#include "ui/BlockAutoScaler.h"

#include "platform/ui/HitArea.h"

namespace game {

void BlockAutoScaler::LateUpdate() {
  if (!boxCollider2D || !rectTransform) return;
  boxCollider2D->SetSize(rectTransform->RectSize());
  // A cell's own size copied to a touch area on the cell: the next copies are the same until
  // the cell's rectangle or the area's size is written, which calls this again.
  platform::GameObject* cell = gameObject();
  if (rectTransform == cell && boxCollider2D->gameObject() == cell && cell->SizeIsOwn())
    SkipLateUpdatesUntilRectWritten();
}

}  // namespace game
