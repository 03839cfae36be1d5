// The rewarded-video unit: a loader that keeps one video loaded, and the show whose action
// (the caller's reward) runs only when the player has earned the reward. Closing the video
// early, or a video that fails to show, never runs it; onOpening / onClosing / onFailed let
// the pacing block interstitials while a video is open.
//
// Retry delays as for interstitials: 10 s after a failed load, the next frame after a Show
// that finds nothing loaded, at once after the video closes (or fails to show).
#pragma once

#include "ads/AdNetworkClient.h"
#include "ads/FullScreenAdUnit.h"

namespace game {

class YandexRewarded : public FullScreenAdUnit<RewardedAdLoaderId, RewardedAdId> {
 public:
  static constexpr float kRetryAfterFailure = 10.f;

  RewardedAdLoaderId& _rewardedAdLoader = loader;
  RewardedAdId& _rewardedAd = ad;

  void Request() override;
  // `useActionOnFailedLoad` has no effect for this unit.
  bool Show(Action action, bool useActionOnFailedLoad) override;

 protected:
  RewardedAdLoaderId NewLoader(AdNetworkClient& client) override { return client.CreateRewardedAdLoader(); }
  void SubscribeMore(RewardedAdEvents& events) override;
  void HandleAdFailedToLoad(const std::string& message) override;
  void HandleAdShown() override;
  void HandleAdClicked() override;
  void HandleAdDismissed() override;
  void HandleAdFailedToShow(const std::string& message) override;

 private:
  void HandleRewarded(const Reward& reward);
};

}  // namespace game
