// Tweens: animate an object's position (world or local), anchored position, scale, rotation,
// or the alpha of a fadeable component (image, text, opacity group), over a duration after a
// delay, with an easing curve and a completion callback. The start value is read when the
// tween begins (after its delay). Tweens advance in the tween step of every frame; a tween
// whose target has been destroyed, or that is killed, ends silently (no completion).
#pragma once

#include <cstdint>

#include "platform/Callback.h"
#include "platform/Math.h"
#include "platform/Ref.h"

namespace platform {

class GameObject;
class Component;

// Anything whose drawn alpha can be faded.
class Fadeable {
 public:
  virtual ~Fadeable() = default;
  virtual float GetAlpha() const = 0;
  virtual void SetAlpha(float alpha) = 0;
};

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, OutCubic, InCubic, OutBack, InBack, OutElastic };
float Evaluate(Ease ease, float t);

enum class TweenProperty { WorldPosition, LocalPosition, AnchoredPosition, Scale, Rotation, Alpha };

using TweenId = std::uint64_t;

struct TweenSpec {
  TweenProperty property = TweenProperty::LocalPosition;
  Vec2 to{};         // positions and scale
  float toValue = 0; // rotation (degrees) and alpha
  float duration = 0;
  float delay = 0;
  Ease ease = Ease::OutQuad;
  Callback onComplete;  // small callables are kept inline (no heap allocation)
};

// The two shapes most tweens take: a scale to `to`, and a fade (of an image, a text or an
// opacity group, through Scene::StartFade) to `alpha`.
inline TweenSpec ScaleTween(Vec2 to, float duration, Ease ease, float delay = 0) {
  TweenSpec s;
  s.property = TweenProperty::Scale;
  s.to = to;
  s.duration = duration;
  s.delay = delay;
  s.ease = ease;
  return s;
}
inline TweenSpec FadeTween(float alpha, float duration, Ease ease, float delay = 0) {
  TweenSpec s;
  s.toValue = alpha;
  s.duration = duration;
  s.delay = delay;
  s.ease = ease;
  return s;
}

}  // namespace platform
