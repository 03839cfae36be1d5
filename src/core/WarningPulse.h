// Looks that warn the player before an ending: a bomb whose counter is at three moves or
// fewer, and the timed countdown below ten seconds. Both turn to the warning colour and pulse
// while the danger lasts, and take their resting look back when it passes. They change only
// how things are drawn, never a rule or a timing, and allocate nothing while they run.
#pragma once

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"
#include "platform/render/Sprite.h"

namespace platform {
class Image;
class Text;
}  // namespace platform

namespace game {

class Block;
class Timer;

// The scale of a warning pulse at time t: 1 at rest, up to 1 + depth, one beat per period.
float PulseScale(double t, float period, float depth);

// On a bomb's counter label (the first child of the cell's picture).
class BombCounterPulse : public platform::Component {
 public:
  static constexpr int kWarnAt = 3;  // counters at or below this pulse
  platform::Color restColor = platform::Color::White();
  platform::Color warnColor = platform::Color::Hex(0xff4f4f);

  void Awake() override;
  void Update() override;
  void OnDisable() override;
  bool IsWarning() const { return warning_; }

 private:
  void Rest();
  platform::Ref<Block> block_;
  platform::Text* label_ = nullptr;  // on this object
  bool warning_ = false;
};

// On the countdown bar: the fill turns to the warning colour and the bar pulses below
// kWarnBelow seconds while the clock runs.
class TimerWarning : public platform::Component {
 public:
  static constexpr float kWarnBelow = 10.f;
  platform::Ref<platform::Image> fill;  // a child of this object (destroyed before it)
  platform::Sprite restSprite = nullptr;  // the fill's own picture
  platform::Sprite warnSprite = nullptr;  // the same bar in the warning colours

  void Awake() override;
  void Update() override;
  void OnDisable() override;
  bool IsWarning() const { return warning_; }

 private:
  void Rest();
  platform::Ref<Timer> timer_;
  bool warning_ = false;
};

}  // namespace game
