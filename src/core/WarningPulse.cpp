/*
 * Both components check their danger condition every frame and derive the scale from the scene
 * clock through PulseScale, so no beat state is stored. The warning_ flag remembers that the look
 * was changed, so Rest runs once when the danger ends, and again on disable.
 */
#include "core/WarningPulse.h"

#include <cmath>

#include "core/Block.h"
#include "core/Timer.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/ui/Graphic.h"

namespace game {

float PulseScale(double t, float period, float depth) {
  const double phase = std::fmod(t, static_cast<double>(period)) / period;
  return 1.f + depth * static_cast<float>(0.5 - 0.5 * std::cos(phase * 2.0 * 3.14159265358979));
}

// ---- bomb counter ----------------------------------------------------------------------

void BombCounterPulse::Awake() {
  label_ = gameObject()->GetComponent<platform::Text>();
  block_ = gameObject()->GetComponentInParent<Block>();
}

void BombCounterPulse::Update() {
  Block* b = block_.Get();
  // A counter of 0 is no longer a warning, so the label rests.
  const bool danger = b && b->isBomb && b->bombCounter > 0 && b->bombCounter <= kWarnAt;
  if (!danger) {
    if (warning_) Rest();
    return;
  }
  warning_ = true;
  if (label_ && !(label_->color == warnColor)) label_->SetColor(warnColor);
  const float s = PulseScale(GetScene().GetClock().Time(), 0.8f, 0.18f);
  gameObject()->localScale = {s, s};
  GetScene().MarkDirty();
}

void BombCounterPulse::OnDisable() { Rest(); }

void BombCounterPulse::Rest() {
  warning_ = false;
  if (label_) label_->SetColor(restColor);
  gameObject()->localScale = {1, 1};
}

// ---- countdown bar ---------------------------------------------------------------------

void TimerWarning::Awake() { timer_ = gameObject()->GetComponent<Timer>(); }

void TimerWarning::Update() {
  Timer* t = timer_.Get();
  const bool danger = t && t->timeRemaining > 0 && t->timeRemaining < kWarnBelow;
  if (!danger) {
    if (warning_) Rest();
    return;
  }
  warning_ = true;
  if (platform::Image* f = fill.Get(); f && warnSprite && f->sprite != warnSprite) f->SetSprite(warnSprite);
  // The bar beats only while the clock runs: a held countdown (pause, ads, help) stays still.
  const bool running = t->IsRunning();
  const float s = running ? PulseScale(GetScene().GetClock().Time(), 0.6f, 0.25f) : 1.f;
  // The width takes 8% of the beat: at s = 1.25 the bar is 1.25 times as high but only 1.02 times
  // as wide.
  const platform::Vec2 scale{1.f + (s - 1.f) * 0.08f, s};
  if (!(gameObject()->localScale == scale)) {
    gameObject()->localScale = scale;
    GetScene().MarkDirty();
  }
}

void TimerWarning::OnDisable() { Rest(); }

void TimerWarning::Rest() {
  warning_ = false;
  if (platform::Image* f = fill.Get(); f && restSprite) f->SetSprite(restSprite);
  gameObject()->localScale = {1, 1};
}

}  // namespace game
