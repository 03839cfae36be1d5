/*
 * Animates a screen's opening and closing by setting triggers on two animators, one for the window
 * and one for the dimming layer. Awake finds the animators and records the resting look, OnEnable
 * puts that look back, OnWindowAdded poses the start and schedules the opening triggers, and
 * OnWindowRemove sets the closing ones and deactivates the object later. Awake has to run first,
 * because the restored values are the ones it recorded.
 */
#include "ui/PopupAnimation.h"

#include "platform/Scene.h"
#include "platform/Tween.h"
#include "platform/ui/Canvas.h"

namespace game {

namespace {
// What an animator's alpha keys fade: the opacity group of its object, else its graphic.
platform::Fadeable* FadeTargetOf(platform::GameObject* o) {
  if (!o) return nullptr;
  if (auto* g = o->GetComponent<platform::CanvasGroup>()) return g;
  return o->GetComponent<platform::Graphic>();
}
}  // namespace

void PopupAnimation::Awake() {
  if (WindowContent) {
    PopupAnimator = WindowContent->GetComponent<platform::Animator>();
    if (BlackLayImage) BlackLayFadeAnimator = BlackLayImage->gameObject()->GetComponent<platform::Animator>();
    if (!BlackLayImage || !BlackLayFadeAnimator) UseBackgroundFadeEffect = false;
  }
  // Without a window or its animator both flags go off, so opening sets no trigger and closing
  // deactivates the object at once.
  if (!PopupAnimator || !WindowContent) {
    AnimateOnLoad = false;
    AnimateOnDestroy = false;
  }
  if (WindowContent) {
    restScale_ = WindowContent->localScale;
    if (platform::Fadeable* f = FadeTargetOf(WindowContent)) restWindowAlpha_ = f->GetAlpha();
  }
  if (BlackLayImage) restDimAlpha_ = BlackLayImage->GetAlpha();
  awake_ = true;
}

void PopupAnimation::OnEnable() {
  platform::Scene& scene = GetScene();
  if (WindowContent) {
    // Tweens are killed before the values are restored, or one left from a close would overwrite
    // them on a later frame.
    scene.KillTweens(WindowContent);
    WindowContent->localScale = restScale_;
    if (platform::Fadeable* f = FadeTargetOf(WindowContent)) {
      if (auto* c = dynamic_cast<platform::Component*>(f)) scene.KillTweens(c);
      f->SetAlpha(restWindowAlpha_);
    }
  }
  if (BlackLayImage && UseBackgroundFadeEffect) {
    scene.KillTweens(BlackLayImage);
    BlackLayImage->SetAlpha(restDimAlpha_);
  }
}

void PopupAnimation::ApplyStartPose(platform::Animator* animator, std::string_view clip) {
  if (!animator) return;
  auto it = animator->clips.find(clip);
  if (it == animator->clips.end()) return;
  platform::GameObject* o = animator->gameObject();
  for (const platform::AnimKey& k : it->second.keys) {
    // A key without a start value of its own leaves the property at its resting value.
    if (!k.setFrom) continue;
    if (k.property == platform::TweenProperty::Scale) o->localScale = k.from;
    if (k.property == platform::TweenProperty::Alpha)
      if (platform::Fadeable* f = FadeTargetOf(o)) f->SetAlpha(k.fromValue);
  }
}

void PopupAnimation::OnWindowAdded() {
  // A pending close would otherwise deactivate the reopened screen within 0.2 s.
  CancelInvoke("OnRemoveTransitionComplete");
  if (awake_ && AnimateOnLoad && WindowContent) {
    ApplyStartPose(PopupAnimator, "Open");
    if (UseBackgroundFadeEffect) ApplyStartPose(BlackLayFadeAnimator, "FadeIn");
  }
  Invoke("ShowStartAnimation", 0.f, &PopupAnimation::ShowStartAnimation);
}

void PopupAnimation::ShowStartAnimation() {
  if (!AnimateOnLoad || !WindowContent || !PopupAnimator) return;
  PopupAnimator->SetTrigger("Open");
  if (UseBackgroundFadeEffect && BlackLayFadeAnimator) BlackLayFadeAnimator->SetTrigger("FadeIn");
}

void PopupAnimation::OnWindowRemove() {
  if (AnimateOnDestroy && WindowContent && PopupAnimator && gameObject()->ActiveInHierarchy()) {
    PopupAnimator->SetTrigger("Close");
    if (UseBackgroundFadeEffect && BlackLayFadeAnimator) BlackLayFadeAnimator->SetTrigger("FadeOut");
    // The wait is fixed, not tied to the clip: a "Close" clip longer than 0.2 s would be cut off.
    Invoke("OnRemoveTransitionComplete", 0.2f, &PopupAnimation::OnRemoveTransitionComplete);
  } else {
    gameObject()->SetActive(false);
  }
}

void PopupAnimation::OnRemoveTransitionComplete() { gameObject()->SetActive(false); }

}  // namespace game
