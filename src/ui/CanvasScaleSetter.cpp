/*
 * Switches the canvas scaler between matching the width and the scene's own setting as the aspect
 * changes.
 */
#include "ui/CanvasScaleSetter.h"

#include "platform/Scene.h"
#include "platform/ui/Canvas.h"
#include "ui/GameController.h"

namespace game {

void CanvasScaleSetter::Start() {
  // Read before the first Apply, which may overwrite it; otherwise a window made wide again could
  // not get its setting back.
  if (auto* scaler = gameObject()->GetComponent<platform::CanvasScaler>()) sceneMatch_ = scaler->matchWidthOrHeight;
  Apply(GameController::screenAspect);
  resized_ = GetScene().OnScreenSizeChanged.Add([this](platform::Vec2 size) {
    if (float a = GameController::AspectOf(size); a > 0) Apply(a);
  }, this);
}

void CanvasScaleSetter::OnDestroy() { GetScene().OnScreenSizeChanged.Remove(resized_); }

void CanvasScaleSetter::Apply(float aspect) {
  if (auto* scaler = gameObject()->GetComponent<platform::CanvasScaler>())
    scaler->matchWidthOrHeight = aspect > kTallAspect ? 0.f : sceneMatch_;
}

}  // namespace game
