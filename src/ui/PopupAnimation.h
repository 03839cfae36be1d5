// Animated opening and closing of a screen: the window body's animator plays "Open" and
// "Close", the dimming layer's animator "FadeIn" and "FadeOut". A screen without the parts
// (or with the flags off) opens and closes at once.
#pragma once

#include "platform/Component.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Graphic.h"

namespace game {

class PopupAnimation : public platform::Component {
 public:
  bool AnimateOnLoad = true;
  bool AnimateOnDestroy = true;
  bool UseBackgroundFadeEffect = true;
  platform::Image* BlackLayImage = nullptr;
  platform::GameObject* WindowContent = nullptr;
  platform::Animator* PopupAnimator = nullptr;
  platform::Animator* BlackLayFadeAnimator = nullptr;

  void Awake() override;
  void OnWindowAdded();
  void ShowStartAnimation();
  void OnWindowRemove();
  void OnRemoveTransitionComplete();
};

}  // namespace game
