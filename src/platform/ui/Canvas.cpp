/*
 * Computes how many screen pixels one canvas unit covers and sizes the scaler's object to match,
 * so that its scaled rectangle fills the screen.
 */
#include "platform/ui/Canvas.h"

#include <cmath>

#include "platform/Scene.h"

namespace platform {

float CanvasScaler::ScaleFactor() const {
  Vec2 screen = GetScene().ScreenSize();
  if (screen.x <= 0 || screen.y <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1.f;
  float lw = std::log2(screen.x / referenceResolution.x);
  float lh = std::log2(screen.y / referenceResolution.y);
  float m = Clamp01(matchWidthOrHeight);
  // Blending the logarithms gives a geometric mean: a width ratio of 2 and a height ratio of 1 at
  // m = 0.5 give about 1.41, not 1.5.
  return std::exp2(lw + (lh - lw) * m);
}

void CanvasScaler::Apply() {
  GameObject* o = gameObject();
  float s = ScaleFactor();
  Vec2 screen = GetScene().ScreenSize();
  o->SetAnchors({0, 0}, {0, 0});
  o->SetPivot({0, 0});
  o->SetAnchoredPosition({0, 0});
  o->localRotation = 0;
  Vec2 size = screen / s;
  // A redraw is requested only on a change, so repeated layout passes leave an idle screen alone.
  if (o->SizeDelta() != size || o->localScale != Vec2{s, s}) {
    o->SetSizeDelta(size);
    o->localScale = {s, s};
    GetScene().MarkDirty();
  }
}

void CanvasGroup::SetAlpha(float a) {
  if (a == alpha) return;
  alpha = a;
  GetScene().MarkDirty();
}

float CanvasScaleAt(const GameObject* o) {
  for (; o; o = o->Parent())
    if (auto* s = FirstWithRole<CanvasScaler>(o, kRoleCanvasScaler)) return s->ScaleFactor();
  return 1.f;
}

}  // namespace platform
