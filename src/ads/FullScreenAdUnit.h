// What the interstitial and the rewarded-video units share: one loader that keeps one ad
// loaded, the ad it handed out last, and the wiring of both to the client's events. The two
// units differ in how they show and what their event handlers do; the handle types come in
// as template arguments.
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

  virtual void HandleAdFailedToLoad(const std::string& message) = 0;
  virtual void HandleAdShown() = 0;
  virtual void HandleAdClicked() = 0;
  virtual void HandleAdDismissed() = 0;
  virtual void HandleAdFailedToShow(const std::string& message) = 0;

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
