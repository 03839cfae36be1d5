// A live, always-active component on which static helpers and the tutorial start routines
// that must outlive the objects that asked for them.
#pragma once

#include "core/Ports.h"
#include "platform/Singleton.h"

namespace game {

class CoroutineRunner : public platform::Singleton<CoroutineRunner>, public IRoutineHost {
 public:
  platform::Component* Host() override { return this; }
};

}  // namespace game
