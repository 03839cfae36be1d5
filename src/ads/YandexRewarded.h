// The rewarded-video unit: a loader that keeps one video loaded, and the show whose action
// (the caller's reward) runs only when the player has earned the reward. Closing the video
// early, or a video that fails to show, never runs it; onOpening / onClosing / onFailed let
// the pacing block interstitials while a video is open.
//
// Retry delays as for every full-screen unit (FullScreenAdUnit.h).
#pragma once

#include "ads/AdNetworkClient.h"
#include "ads/FullScreenAdUnit.h"

namespace game {

class YandexRewarded : public FullScreenAdUnit<RewardedAdLoaderId, RewardedAdId> {
 public:
  RewardedAdLoaderId& _rewardedAdLoader = loader;
  RewardedAdId& _rewardedAd = ad;

  void Request() override;
  // `useActionOnFailedLoad` has no effect for this unit.
  bool Show(Action action, bool useActionOnFailedLoad) override;

 protected:
  RewardedAdLoaderId NewLoader(AdNetworkClient& client) override { return client.CreateRewardedAdLoader(); }
  void SubscribeMore(RewardedAdEvents& events) override;
  // A video that did not load or show tells the pacing (onFailed); the reward never runs.
  void AfterFailedLoad() override { OnFailed(); }
  void AfterFailedToShow() override { OnFailed(); }

 private:
  void HandleRewarded(const Reward& reward);
};

}  // namespace game
