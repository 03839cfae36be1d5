// The interstitial unit: a loader that keeps one interstitial loaded, and the show that puts
// it on screen unless a rewarded video blocks it or a show is already in progress. The pending
// action runs when the show is over (dismissed or failed to show) or at once when nothing is
// loaded (if the caller wants it then).
//
// Retry delays as for every full-screen unit (FullScreenAdUnit.h).
#pragma once

#include "ads/AdNetworkClient.h"
#include "ads/FullScreenAdUnit.h"

namespace game {

class YandexInterstitial : public FullScreenAdUnit<InterstitialAdLoaderId, InterstitialId> {
 public:
  InterstitialAdLoaderId& _interstitialAdLoader = loader;
  InterstitialId& _interstitial = ad;

  void Request() override;
  bool Show(Action action, bool useActionOnFailedLoad) override;

 protected:
  InterstitialAdLoaderId NewLoader(AdNetworkClient& client) override { return client.CreateInterstitialAdLoader(); }
  // On screen: a show is in progress until a click or the close.
  void AfterShown() override { shown = true; }
  void AfterClicked() override { shown = false; }
  // The pending action runs when the ad has closed, or could not be shown.
  void AfterDismissed() override { OnAfterShow(); }
  void AfterFailedToShow() override { OnAfterShow(); }
};

}  // namespace game
