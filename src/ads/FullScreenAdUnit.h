// What the interstitial and the rewarded-video units share: one loader that keeps one ad
// loaded, the ad it handed out last, the wiring of both to the client's events, and the
// handling of those events. The units differ in how they show and in the steps they add to
// the handlers (the After... hooks); the handle types come in as template arguments.
//
// Retry delays: a failed load is retried after 10 s; a Show that finds nothing loaded
// reloads at the next frame; an ad that closed or failed to show is replaced at once.
#pragma once

#include <string>
#include <type_traits>
#include <utility>

#include "ads/AdNetworkClient.h"
#include "ads/YandexAdObject.h"

namespace game {

template <class LoaderId, class AdId>
class FullScreenAdUnit : public YandexAdObject {
 public:
  static constexpr float kRetryAfterFailure = 10.f;

  LoaderId loader;  // the unit's loader, made at creation and released with the unit
  AdId ad;          // the ad loaded last; none while loading

  // Creates the loader, subscribes to it, then Request().
  void Awake() override {
    if (AdNetworkClient* c = Client()) {
      loader = NewLoader(*c);
      if (auto* e = c->Events(loader)) {
        e->OnAdLoaded.Add([this](AdId loaded) { HandleAdLoaded(loaded); }, this);
        e->OnAdFailedToLoad.Add([this](const std::string& m) { HandleAdFailedToLoad(m); }, this);
      }
    }
    Request();
  }

  void Destroy() override {
    if (AdNetworkClient* c = Client(); c && ad) c->Destroy(ad);
    ad = {};
  }

  void Create() override {}

  // The ad was put on screen and has not closed or failed yet.
  bool IsOpen() const { return adOpen_; }

  void SubscribeToLogs() override {
    AdNetworkClient* c = Client();
    auto* e = c ? c->Events(ad) : nullptr;
    if (!e) return;
    e->OnAdShown.Add([this] { HandleAdShown(); }, this);
    e->OnAdFailedToShow.Add([this](const std::string& m) { HandleAdFailedToShow(m); }, this);
    e->OnAdDismissed.Add([this] { HandleAdDismissed(); }, this);
    e->OnAdClicked.Add([this] { HandleAdClicked(); }, this);
    e->OnAdImpression.Add([this](const ImpressionData& d) { LogImpression(d); }, this);
    SubscribeMore(*e);
  }

  void Caching() override {
    if (AdNetworkClient* c = Client(); c && loader) c->LoadAd(loader, AdRequestConfiguration{adUnitId});
  }

 protected:
  using Events = std::remove_pointer_t<decltype(std::declval<AdNetworkClient&>().Events(AdId{}))>;

  void ReleaseLoaders() override {
    if (AdNetworkClient* c = Client(); c && loader) c->Destroy(loader);
    loader = {};
  }

  virtual LoaderId NewLoader(AdNetworkClient& client) = 0;
  // Events beyond the five every full-screen ad has (the rewarded video's reward).
  virtual void SubscribeMore(Events&) {}

  // What a unit adds to the shared handling of an event (nothing unless it says).
  virtual void AfterFailedLoad() {}
  virtual void AfterShown() {}
  virtual void AfterClicked() {}
  virtual void AfterDismissed() {}
  virtual void AfterFailedToShow() {}

  void HandleAdFailedToLoad(const std::string& message) {
    DisplayMessage("HandleAdFailedToLoad event received with message: " + message);
    StartRoutine(Reload(kRetryAfterFailure));
    AfterFailedLoad();
  }

  void HandleAdShown() {
    DisplayMessage("HandleAdShown event received");
    OnOpening();
    RestartInterstitialInterval();
    AfterShown();
  }

  void HandleAdClicked() {
    DisplayMessage("HandleAdClicked event received");
    AfterClicked();
    RestartInterstitialInterval();
  }

  void HandleAdDismissed() {
    DisplayMessage("HandleAdDismissed event received");
    adOpen_ = false;
    Request();
    AfterDismissed();
    OnClosing();
    RestartInterstitialInterval();
  }

  // An ad that failed to show is spent: load the next one, or the unit would offer the spent
  // ad (and fail) on every later request.
  void HandleAdFailedToShow(const std::string& message) {
    DisplayMessage("HandleAdFailedToShow event received with message: " + message);
    adOpen_ = false;
    Request();
    AfterFailedToShow();
  }

  void HandleAdLoaded(AdId loaded) {
    DisplayMessage("HandleAdLoaded event received");
    // Two loads can be in flight (a retry and a reload asked for by Show); keep the newest ad
    // and release the other, which could never be shown.
    if (ad && ad != loaded && !adOpen_) Destroy();
    ad = loaded;
    SubscribeToLogs();
  }

  bool adOpen_ = false;  // the current ad was put on screen and has not closed or failed yet
};

}  // namespace game
