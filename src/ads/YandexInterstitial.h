// The interstitial unit: a loader that keeps one interstitial loaded, and the show that puts
// it on screen unless a rewarded video blocks it or a show is already in progress. The pending
// action runs when the show is over (dismissed or failed to show) or at once when nothing is
// loaded (if the caller wants it then).
//
// Retry delays: a failed load is retried after 10 s; a Show that finds nothing loaded reloads
// at the next frame; a dismissed (or failed) ad is replaced by a new load at once.
#pragma once

#include "ads/AdNetworkClient.h"
#include "ads/FullScreenAdUnit.h"

namespace game {

class YandexInterstitial : public FullScreenAdUnit<InterstitialAdLoaderId, InterstitialId> {
 public:
  static constexpr float kRetryAfterFailure = 10.f;

  InterstitialAdLoaderId& _interstitialAdLoader = loader;
  InterstitialId& _interstitial = ad;

  void Request() override;
  bool Show(Action action, bool useActionOnFailedLoad) override;

 protected:
  InterstitialAdLoaderId NewLoader(AdNetworkClient& client) override { return client.CreateInterstitialAdLoader(); }
  void HandleAdFailedToLoad(const std::string& message) override;
  void HandleAdShown() override;
  void HandleAdClicked() override;
  void HandleAdDismissed() override;
  void HandleAdFailedToShow(const std::string& message) override;
};

}  // namespace game
