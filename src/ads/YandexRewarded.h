// The rewarded-video unit: a loader that keeps one video loaded, and the show whose action
// (the caller's reward) runs only when the player has earned the reward. Closing the video
// early, or a video that fails to show, never runs it; onOpening / onClosing / onFailed let
// the pacing block interstitials while a video is open.
//
// Retry delays as for interstitials: 10 s after a failed load, the next frame after a Show
// that finds nothing loaded, at once after the video closes (or fails to show).
#pragma once

#include "ads/AdNetworkClient.h"
#include "ads/YandexAdObject.h"

namespace game {

class YandexRewarded : public YandexAdObject {
 public:
  static constexpr float kRetryAfterFailure = 10.f;

  RewardedAdLoaderId _rewardedAdLoader;
  RewardedAdId _rewardedAd;

  // Creates the loader, subscribes to it, then Request().
  void Awake() override;
  void Request() override;
  // `useActionOnFailedLoad` has no effect for this unit.
  bool Show(Action action, bool useActionOnFailedLoad) override;
  void Destroy() override;
  void Create() override {}
  // The ad was put on screen and has not closed or failed yet.
  bool IsOpen() const { return adOpen_; }
  void SubscribeToLogs() override;
  void Caching() override;

 protected:
  void ReleaseLoaders() override;

 private:
  void HandleAdLoaded(RewardedAdId ad);
  void HandleAdFailedToLoad(const std::string& message);
  void HandleAdShown();
  void HandleAdClicked();
  void HandleRewarded(const Reward& reward);
  void HandleAdDismissed();
  void HandleAdFailedToShow(const std::string& message);
  bool adOpen_ = false;  // the current ad was put on screen and has not closed or failed yet
};

}  // namespace game
