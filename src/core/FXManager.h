// Holds the reward particle effect that plays when a rewarded video pays out or a theme is
// unlocked (restarted: stopped, then played).
#pragma once

#include "platform/Singleton.h"

namespace platform {
class ParticleBurst;
}

namespace game {

class FXManager : public platform::Singleton<FXManager> {
 public:
  platform::ParticleBurst* rewardFX = nullptr;  // lives with this component's object
  void PlayRewardFX();
};

}  // namespace game
