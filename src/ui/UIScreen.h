// A base screen component whose init() runs when it is created; the base does nothing.
#pragma once

#include "platform/Component.h"

namespace game {

class UIScreen : public platform::Component {
 public:
  virtual void init() {}
  void Awake() override { init(); }
};

}  // namespace game
