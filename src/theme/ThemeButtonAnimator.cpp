/*
 * Runs two endless routines side by side, one for the button's colour and one for the hand's
 * position, until a held pointer stops them. Update then disables the component, and OnDisable
 * does the restoring and stores the flag, so a hint switched off from elsewhere ends the same way.
 */
#include "theme/ThemeButtonAnimator.h"

#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/PreferenceStore.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "platform/ui/Graphic.h"

namespace game {

namespace {
constexpr platform::Color kPulseGrey{145 / 255.f, 145 / 255.f, 145 / 255.f, 1};
constexpr float kStep = 0.5f;
}  // namespace

void ThemeButtonAnimator::OnEnable() {
  if (platform::GameObject* h = hand.Get()) h->SetActive(true);
  pulse_ = StartRoutine(Pulse());
  nudge_ = StartRoutine(Nudge());
}

void ThemeButtonAnimator::Update() {
  if (!GetScene().GetServices().input->PointerHeld()) return;
  StopRoutine(pulse_);
  StopRoutine(nudge_);
  SetEnabled(false);
}

void ThemeButtonAnimator::OnDisable() {
  StopRoutine(pulse_);
  StopRoutine(nudge_);
  if (platform::Image* button = themeButton.Get()) button->SetColor(platform::Color::White());
  // The hand goes with the hint, unless it is itself being destroyed with the scene.
  if (platform::GameObject* h = hand.Get(); h && !h->IsDestroying()) {
    // The move was handed to the scene, so stopping Nudge does not by itself end one still under
    // way.
    GetScene().KillTweens(h);
    h->SetActive(false);
  }
  GetScene().GetServices().prefs->SetInt(prefName, 1);
}

platform::Routine ThemeButtonAnimator::Pulse() {
  for (;;) {
    if (platform::Image* button = themeButton.Get()) button->SetColor(platform::Color::White());
    co_await platform::WaitSeconds{kStep};
    if (platform::Image* button = themeButton.Get()) button->SetColor(kPulseGrey);
    co_await platform::WaitSeconds{kStep};
  }
}

platform::Routine ThemeButtonAnimator::Nudge() {
  for (;;) {
    for (const platform::Vec2 step : {platform::Vec2{10, -10}, platform::Vec2{-10, 10}}) {
      if (hand) {
        platform::TweenSpec spec;
        spec.property = platform::TweenProperty::AnchoredPosition;
        // The target is relative to where the hand is now: from (0, 0) it goes to (10, -10), then
        // back to (0, 0).
        spec.to = hand.Get()->AnchoredPosition() + step;
        spec.duration = kStep;
        spec.ease = platform::Ease::InOutQuad;
        GetScene().StartTween(hand.Get(), spec);
      }
      // Waits 1 s for a 0.5 s move, so the hand is at rest when its position is read for the next
      // target; reading it mid-move would make it drift.
      co_await platform::WaitSeconds{kStep * 2};
    }
  }
}

}  // namespace game
