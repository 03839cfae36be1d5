// Scene, tweens: easing curves, starting and killing tweens, and the tween step.
#include "platform/Scene.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/SceneRecords.h"

namespace platform {

// ==== tweens ===============================================================================

float Evaluate(Ease ease, float t) {
  // Input outside 0..1 is pinned to the ends, so a slightly negative p from Advance evaluates as
  // 0.
  t = std::clamp(t, 0.f, 1.f);
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return t * (2 - t);
    // The halves meet at t = 0.5: 2 * 0.25 = 0.5 on the left and -1 + 3 * 0.5 = 0.5 on the right.
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
    case Ease::OutCubic: { float u = t - 1; return u * u * u + 1; }
    case Ease::InCubic: return t * t * t;
    case Ease::OutBack: {
      const float c1 = 1.70158f, c3 = c1 + 1;
      float u = t - 1;
      // Passes 1 before settling: t = 0.5 gives u = -0.5 and about 1.088, so the tweened value
      // briefly goes beyond its target.
      return 1 + c3 * u * u * u + c1 * u * u;
    }
    case Ease::InBack: {
      const float c1 = 1.70158f, c3 = c1 + 1;
      return c3 * t * t * t - c1 * t * t;
    }
    case Ease::OutElastic: {
      // The formula misses 1 slightly at t = 1 (about 1.0005), so both ends are returned exactly.
      if (t == 0 || t == 1) return t;
      const float c4 = 2 * 3.14159265f / 3;
      return std::pow(2.f, -10 * t) * std::sin((t * 10 - 0.75f) * c4) + 1;
    }
  }
  return t;
}

// A pooled record was reset by RunTweens before it went back, so callers get default fields either
// way.
std::unique_ptr<Scene::TweenState> Scene::NewTween() {
  if (freeTweens_.empty()) return std::make_unique<TweenState>();
  std::unique_ptr<TweenState> t = std::move(freeTweens_.back());
  freeTweens_.pop_back();
  return t;
}

TweenId Scene::StartTween(GameObject* target, TweenSpec spec) {
  if (!target) return 0;
  std::unique_ptr<TweenState> t = NewTween();
  t->id = nextTweenId_++;
  t->object = Ref<GameObject>(target);
  t->spec = std::move(spec);
  t->createdFrame = clock_.FrameCount();
  TweenId id = t->id;
  tweens_.push_back(std::move(t));
  MarkDirty();
  return id;
}

TweenId Scene::StartFade(Component* target, TweenSpec spec) {
  auto* fade = dynamic_cast<Fadeable*>(target);
  if (!target || !fade) return 0;
  std::unique_ptr<TweenState> t = NewTween();
  t->id = nextTweenId_++;
  t->object = Ref<GameObject>(target->gameObject());
  t->component = Ref<Component>(target);
  t->fade = fade;
  // Overrides whatever the caller put in the spec, because only the Alpha branches of Advance use
  // the fade pointer.
  spec.property = TweenProperty::Alpha;
  t->spec = std::move(spec);
  t->createdFrame = clock_.FrameCount();
  TweenId id = t->id;
  tweens_.push_back(std::move(t));
  MarkDirty();
  return id;
}

// Only marks the record; RunTweens removes it later, so killing from a callback does not disturb
// the running loop. onComplete is not called.
void Scene::KillTween(TweenId id) {
  for (auto& t : tweens_)
    if (t->id == id) t->finished = true;
}

// Also ends fades on the object's components, since StartFade records the owning object too.
void Scene::KillTweens(const GameObject* target) {
  for (auto& t : tweens_)
    if (t->object.Raw() == target) t->finished = true;
}

void Scene::KillTweens(const Component* target) {
  for (auto& t : tweens_)
    if (t->component.Raw() == target) t->finished = true;
}

bool Scene::IsTweening(const GameObject* target) const {
  for (auto& t : tweens_)
    if (!t->finished && t->object.Raw() == target && t->object) return true;
  return false;
}

size_t Scene::ActiveTweenCount() const {
  size_t n = 0;
  for (auto& t : tweens_)
    if (!t->finished) ++n;
  return n;
}

bool Scene::IsAnimating() const { return ActiveTweenCount() > 0; }

void Scene::Advance(TweenState& t, float dt) {
  GameObject* o = t.object.Get();
  if (!o || (t.component.Raw() && !t.component)) {
    t.finished = true;  // target gone: ends silently
    return;
  }
  // The creation frame adds no time, even when a callback started the tween during this same step.
  if (t.createdFrame == clock_.FrameCount()) dt = 0;
  t.elapsed += dt;
  if (t.elapsed + kTimeEpsilon < t.spec.delay) return;
  const TweenSpec& s = t.spec;
  // The start value is read once the delay has passed, not at StartTween, so changes made during
  // the delay are kept.
  if (!t.started) {
    t.started = true;
    switch (s.property) {
      case TweenProperty::WorldPosition: t.from = o->WorldPosition(); break;
      case TweenProperty::LocalPosition: t.from = o->LocalPosition(); break;
      case TweenProperty::AnchoredPosition: t.from = o->AnchoredPosition(); break;
      case TweenProperty::Scale: t.from = o->localScale; break;
      case TweenProperty::Rotation: t.fromValue = o->localRotation; break;
      case TweenProperty::Alpha: t.fromValue = t.fade->GetAlpha(); break;
    }
  }
  // With delay 0.5, duration 0.25 and elapsed 0.625, local is 0.125 and p is 0.5; OutQuad then
  // gives v = 0.75.
  float local = t.elapsed - s.delay;
  float p = s.duration > 0 ? std::min(1.f, local / s.duration) : 1.f;
  if (s.duration > 0 && local + kTimeEpsilon >= s.duration) p = 1.f;
  float v = p >= 1.f ? 1.f : Evaluate(s.ease, p);
  switch (s.property) {
    case TweenProperty::WorldPosition: o->SetWorldPosition(Vec2::Lerp(t.from, s.to, v)); break;
    case TweenProperty::LocalPosition: o->SetLocalPosition(Vec2::Lerp(t.from, s.to, v)); break;
    case TweenProperty::AnchoredPosition: o->SetAnchoredPosition(Vec2::Lerp(t.from, s.to, v)); break;
    case TweenProperty::Scale: o->localScale = Vec2::Lerp(t.from, s.to, v); break;
    case TweenProperty::Rotation: o->localRotation = t.fromValue + (s.toValue - t.fromValue) * v; break;
    case TweenProperty::Alpha: t.fade->SetAlpha(t.fromValue + (s.toValue - t.fromValue) * v); break;
  }
  MarkDirty();
  if (p >= 1.f) {
    // Set before the callback, so IsTweening no longer counts this tween there and a nested step
    // skips it.
    t.finished = true;
    if (t.spec.onComplete) {
      // Moved out first: the callback may start tweens (the list may grow).
      Callback cb = std::move(t.spec.onComplete);
      cb();
    }
  }
}

void Scene::RunTweens() {
  const float dt = clock_.DeltaTime();
  // A callback may re-enter RunTweens; only the outermost call compacts the list, as outer loops
  // still hold indices and references into it.
  ++tweenStepDepth_;
  // The size is reread each pass, so tweens added by callbacks are reached in this step.
  for (size_t i = 0; i < tweens_.size(); ++i) {
    TweenState& t = *tweens_[i];
    if (!t.finished) Advance(t, dt);
  }
  --tweenStepDepth_;
  if (tweenStepDepth_ == 0) {
    // Ended records go back to the pool, cleared (their targets and callbacks released).
    size_t keep = 0;
    // Compacts in place, keeping order: for A, ended, C, C moves to slot 1 and keep ends at 2.
    for (size_t i = 0; i < tweens_.size(); ++i) {
      if (!tweens_[i]->finished) {
        if (keep != i) tweens_[keep] = std::move(tweens_[i]);
        ++keep;
        continue;
      }
      *tweens_[i] = TweenState{};
      freeTweens_.push_back(std::move(tweens_[i]));
    }
    // The slots cut off here are already empty, their records moved forward or to the pool.
    tweens_.resize(keep);
  }
}

}  // namespace platform
