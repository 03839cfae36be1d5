// The countdown that announces a level interstitial: "Ad break in 3", 2, 1 over a dimmed
// screen that takes every touch, then the interstitial (if the pacing still allows one), then
// the overlay hides and the level timer starts again. The whole announcement takes 4 s of game
// time: 0.5 s fading the overlay in, 0.5 s fading the label in, three 1-s steps.
//
// Hidden state (at creation and after every announcement): group alpha 0, not interactable,
// not blocking touches, and the object inactive (it may also start inactive); Show activates
// it, so its routines can run.
#pragma once

#include <string>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Routine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

namespace game {

class AdOverlay : public platform::Component {
 public:
  static constexpr float kFadeSeconds = 0.5f;
  static constexpr int kCountFrom = 3;

  platform::Ref<platform::Text> text;               // the announcement (a rich-text label)
  platform::Ref<platform::CanvasGroup> canvasGroup;  // covers the whole overlay
  std::string locale;                               // the localized "ad-break" text

  void Awake() override;
  // Starts the announcement and countdown (a running one starts over).
  void Show();
  // True from Show until the overlay hides again.
  bool IsShowing() const { return showing_; }

 private:
  void SetCount(int n);
  void Hide();
  void ResetGroup();
  void BeginCountdown();
  platform::Routine Countdown();
  bool showing_ = false;
};

}  // namespace game
