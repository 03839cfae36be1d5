#include "ui/CanvasScaleSetter.h"

#include "platform/ui/Canvas.h"
#include "ui/GameController.h"

namespace game {

void CanvasScaleSetter::Start() {
  if (GameController::screenAspect > kTallAspect)
    if (auto* scaler = gameObject()->GetComponent<platform::CanvasScaler>()) scaler->matchWidthOrHeight = 0;
}

}  // namespace game
