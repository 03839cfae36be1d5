/*
 * Moves the two panels by the difference from the shift already applied, so repeated resizes never
 * add up.
 */
#include "ui/GamePlayCanvasFix.h"

#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "ui/GameController.h"

namespace game {

void GamePlayCanvasFix::Start() {
  Apply(GameController::screenAspect);
  resized_ = GetScene().OnScreenSizeChanged.Add([this](platform::Vec2 size) {
    // A size that yields no positive aspect keeps the current shift.
    if (float a = GameController::AspectOf(size); a > 0) Apply(a);
  }, this);
}

void GamePlayCanvasFix::OnDestroy() { GetScene().OnScreenSizeChanged.Remove(resized_); }

void GamePlayCanvasFix::Apply(float aspect) {
  const float d = aspect > 1.8f ? Shift(aspect) : 0.f;
  // From 0 to aspect 2.0, d and change are about -13; returning to 1.6 gives +13, which restores
  // both positions.
  const float change = d - applied_;
  if (change == 0.f) return;
  if (hints) {
    const platform::Vec2 p = hints->AnchoredPosition();
    hints->SetAnchoredPosition({p.x, p.y - change});
  }
  if (shapesPanel) {
    const platform::Vec2 p = shapesPanel->AnchoredPosition();
    shapesPanel->SetAnchoredPosition({p.x, p.y + change});
  }
  applied_ = d;
  GetScene().MarkDirty();
}

}  // namespace game
