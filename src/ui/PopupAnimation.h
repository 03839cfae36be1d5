// Animated opening and closing of a screen: the window body's animator plays "Open" and
// "Close", the dimming layer's animator "FadeIn" and "FadeOut". A screen without the parts
// (or with the flags off) opens and closes at once.
//
// Like an animator returning to its resting state, the screen takes its resting look again
// (window at full size and opacity, dimming layer at its own alpha) each time it is enabled,
// so a screen shown directly after an animated close is not left invisible. An animated
// opening poses the window at the start of its "Open" clip at once, so the resting look never
// flashes for a frame before the clip starts, and cancels a close still under way.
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
  void OnEnable() override;
  void OnWindowAdded();
  void ShowStartAnimation();
  void OnWindowRemove();
  void OnRemoveTransitionComplete();

 private:
  void ApplyStartPose(platform::Animator* animator, std::string_view clip);
  bool awake_ = false;
  platform::Vec2 restScale_{1, 1};
  float restWindowAlpha_ = 1;
  float restDimAlpha_ = 1;
};

}  // namespace game
