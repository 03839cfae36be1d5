// An animator with named triggers: each trigger plays a small clip of tweens on the
// animator's object (scale, position, rotation, alpha of its opacity group or graphic). A
// new trigger stops the clip that was playing.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Tween.h"

namespace platform {

struct AnimKey {
  TweenProperty property = TweenProperty::Scale;
  bool setFrom = false;  // start from `from` / `fromValue` instead of the current value
  Vec2 from{}, to{};
  float fromValue = 0, toValue = 0;
  float duration = 0.2f, delay = 0;
  Ease ease = Ease::OutQuad;
};

struct AnimClip {
  std::vector<AnimKey> keys;
};

class Animator : public Component {
 public:
  std::map<std::string, AnimClip, std::less<>> clips;

  void SetTrigger(std::string_view name);
  const std::string& LastTrigger() const { return last_; }

 private:
  std::string last_;
};

}  // namespace platform
