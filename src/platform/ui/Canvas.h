// Canvas-level components. CanvasScaler maps the 720 x 1280 reference resolution to the
// screen (its object becomes a root rectangle of screen size / scale, scaled up by the
// scale). Canvas lets a subtree draw in its own order (overrideSorting). CanvasGroup fades a
// subtree and decides whether it takes touches.
#pragma once

#include "platform/Component.h"
#include "platform/Tween.h"

namespace platform {

class CanvasScaler : public Component {
 public:
  CanvasScaler() { AddRole(kRoleCanvasScaler); }
  Vec2 referenceResolution{720, 1280};
  // 0: match the reference width, 1: match the height; in between, a logarithmic blend.
  float matchWidthOrHeight = 0.5f;

  // Screen pixels per canvas unit for the current screen.
  float ScaleFactor() const;
  // Sets the object's rectangle from the screen size (the layout step calls this).
  void Apply();
};

class Canvas : public Component {
 public:
  Canvas() { AddRole(kRoleCanvas); }
  bool overrideSorting = false;
  int sortingOrder = 0;
};

class CanvasGroup : public Component, public Fadeable {
 public:
  CanvasGroup() { AddRole(kRoleCanvasGroup); }
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;

  float GetAlpha() const override { return alpha; }
  void SetAlpha(float a) override;
};

// Screen pixels per canvas unit at `o`: the scale factor of the nearest scaler above it.
float CanvasScaleAt(const GameObject* o);

}  // namespace platform
