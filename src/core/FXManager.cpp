/*
 * Restarts the reward burst on each call and ignores an unset one.
 */
#include "core/FXManager.h"

#include "platform/ui/Particles.h"

namespace game {

void FXManager::PlayRewardFX() {
  if (!rewardFX) return;
  rewardFX->Stop();
  rewardFX->Play();
}

}  // namespace game
