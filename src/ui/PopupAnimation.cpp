#include "ui/PopupAnimation.h"

namespace game {

void PopupAnimation::Awake() {
  if (WindowContent) {
    PopupAnimator = WindowContent->GetComponent<platform::Animator>();
    if (BlackLayImage) BlackLayFadeAnimator = BlackLayImage->gameObject()->GetComponent<platform::Animator>();
    if (!BlackLayImage || !BlackLayFadeAnimator) UseBackgroundFadeEffect = false;
  }
  if (!PopupAnimator || !WindowContent) {
    AnimateOnLoad = false;
    AnimateOnDestroy = false;
  }
}

void PopupAnimation::OnWindowAdded() { Invoke("ShowStartAnimation", 0.f, &PopupAnimation::ShowStartAnimation); }

void PopupAnimation::ShowStartAnimation() {
  if (!AnimateOnLoad || !WindowContent) return;
  PopupAnimator->SetTrigger("Open");
  if (UseBackgroundFadeEffect) BlackLayFadeAnimator->SetTrigger("FadeIn");
}

void PopupAnimation::OnWindowRemove() {
  if (AnimateOnDestroy && WindowContent) {
    PopupAnimator->SetTrigger("Close");
    if (UseBackgroundFadeEffect) BlackLayFadeAnimator->SetTrigger("FadeOut");
    Invoke("OnRemoveTransitionComplete", 0.2f, &PopupAnimation::OnRemoveTransitionComplete);
  } else {
    gameObject()->SetActive(false);
  }
}

void PopupAnimation::OnRemoveTransitionComplete() { gameObject()->SetActive(false); }

}  // namespace game
