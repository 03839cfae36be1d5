// The interstitial unit: a loader that keeps one interstitial loaded, and the show that puts
// it on screen unless a rewarded video blocks it or a show is already in progress. The pending
// action runs when the show is over (dismissed or failed to show) or at once when nothing is
// loaded (if the caller wants it then).
//
// Retry delays: a failed load is retried after 10 s; a Show that finds nothing loaded reloads
// at the next frame; a dismissed (or failed) ad is replaced by a new load at once.
#pragma once

#include "ads/AdNetworkClient.h"
#include "ads/YandexAdObject.h"

namespace game {

class YandexInterstitial : public YandexAdObject {
 public:
  static constexpr float kRetryAfterFailure = 10.f;

  InterstitialAdLoaderId _interstitialAdLoader;
  InterstitialId _interstitial;

  // Creates the loader, subscribes to it, then Request().
  void Awake() override;
  void Request() override;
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
  void HandleAdLoaded(InterstitialId ad);
  void HandleAdFailedToLoad(const std::string& message);
  void HandleAdShown();
  void HandleAdClicked();
  void HandleAdDismissed();
  void HandleAdFailedToShow(const std::string& message);
  bool adOpen_ = false;  // the current ad was put on screen and has not closed or failed yet
};

}  // namespace game
