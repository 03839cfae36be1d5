#include "ui/GamePlayCanvasFix.h"

#include "ui/GameController.h"

namespace game {

void GamePlayCanvasFix::Start() {
  const float aspect = GameController::screenAspect;
  if (aspect <= 1.8f) return;
  const float d = Shift(aspect);
  if (hints) hints->anchoredPosition.y -= d;
  if (shapesPanel) shapesPanel->anchoredPosition.y += d;
  GetScene().MarkDirty();
}

}  // namespace game
