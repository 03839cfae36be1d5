/*
 * Plays a named clip by turning its keys into scene tweens on the animator's object. Running
 * tweens are stopped first; then each key may set its start value and is handed to the scene with
 * its own delay and duration, so the keys of a clip are all started together.
 */
#include "platform/ui/Animator.h"

#include "platform/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

namespace platform {

void Animator::SetTrigger(std::string_view name) {
  auto it = clips.find(name);
  // An unknown name leaves the running clip and last_ as they are.
  if (it == clips.end()) return;
  last_ = std::string(name);
  GameObject* o = gameObject();
  Scene& scene = GetScene();
  // The fade target: the opacity group, else the graphic on this object.
  Component* fadeTarget = o->GetComponent<CanvasGroup>();
  if (!fadeTarget) fadeTarget = o->GetComponent<Graphic>();
  scene.KillTweens(o);
  if (fadeTarget) scene.KillTweens(fadeTarget);
  for (const AnimKey& k : it->second.keys) {
    // The start value is written at once, even when the key has a delay: a Scale key from 0 with
    // delay 0.5 sets the scale to 0 now.
    if (k.setFrom) {
      switch (k.property) {
        case TweenProperty::Scale: o->localScale = k.from; break;
        case TweenProperty::LocalPosition: o->SetLocalPosition(k.from); break;
        case TweenProperty::AnchoredPosition: o->SetAnchoredPosition(k.from); break;
        case TweenProperty::WorldPosition: o->SetWorldPosition(k.from); break;
        case TweenProperty::Rotation: o->localRotation = k.fromValue; break;
        case TweenProperty::Alpha:
          if (auto* f = dynamic_cast<Fadeable*>(fadeTarget)) f->SetAlpha(k.fromValue);
          break;
      }
    }
    TweenSpec spec;
    spec.property = k.property;
    spec.to = k.to;
    spec.toValue = k.toValue;
    spec.duration = k.duration;
    spec.delay = k.delay;
    spec.ease = k.ease;
    if (k.property == TweenProperty::Alpha) {
      if (fadeTarget) scene.StartFade(fadeTarget, spec);
    } else {
      scene.StartTween(o, spec);
    }
  }
  scene.MarkDirty();
}

}  // namespace platform
