/*
 * Rounds the grid's measures in screen pixels and converts them back to canvas units. Awake must
 * record the laid-out spacing before UpdateSpacing overwrites it.
 */
#include "ui/BoardScaler.h"

#include <cmath>

#include "platform/ui/Canvas.h"
#include "platform/ui/Layout.h"

namespace game {

void BoardScaler::Awake() {
  if (!_gridLayoutGroup) _gridLayoutGroup = gameObject()->GetComponent<platform::GridLayoutGroup>();
  if (!_canvasScaler)
    for (platform::GameObject* o = gameObject(); o && !_canvasScaler; o = o->Parent())
      _canvasScaler = o->GetComponent<platform::CanvasScaler>();
  if (_gridLayoutGroup) _startSpacing = _gridLayoutGroup->spacing;
  UpdateSpacing();
}

void BoardScaler::UpdateSpacing() {
  if (!_gridLayoutGroup || !_canvasScaler) return;
  // Screen pixels per canvas unit (what the scaler's object is scaled by).
  const float s = _canvasScaler->ScaleFactor();
  if (s <= 0) return;
  // At a scale of 1.5, 3 units are 4.5 pixels, which round to 4 and give back about 2.67 units.
  // The fields keep the values of the last call, the cell size.
  auto snap = [&](platform::Vec2 v) {
    pixelFact = v * s;
    araundPixel = {std::nearbyint(pixelFact.x), std::nearbyint(pixelFact.y)};  // ties to even
    adaptiveSpacing = araundPixel / s;
    return adaptiveSpacing;
  };
  _gridLayoutGroup->spacing = snap(_startSpacing);
  _gridLayoutGroup->cellSize = snap(_gridLayoutGroup->cellSize);
}

}  // namespace game
