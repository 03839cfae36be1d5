// An ad network client for tests: it records every operation the units call, in order, as
// short lines ("banner.create 1 demo-banner 320x50 bottom-center", "interstitial.show 7"), and
// does nothing on its own; the test raises whichever event it wants, whenever it wants.
// Being a component, it is found by the units like the real client (Port<AdNetworkClient>).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ads/AdNetworkBase.h"
#include "platform/Component.h"

namespace game {

class ScriptedAdNetwork : public platform::Component, public AdNetworkBase {
 public:
  std::vector<std::string> operations;

  // Operations recorded so far that start with `prefix` ("banner.load").
  int Count(std::string_view prefix) const;
  void ClearOperations() { operations.clear(); }

  // The most recently created objects (0 when none).
  BannerViewId lastBanner;
  InterstitialAdLoaderId lastInterstitialLoader;
  RewardedAdLoaderId lastRewardedLoader;
  InterstitialId lastInterstitial;
  RewardedAdId lastRewarded;

  // A loader's load succeeds: makes the ad and raises the loader's OnAdLoaded with it.
  InterstitialId LoadInterstitial(std::string adUnitId = "scripted-interstitial");
  RewardedAdId LoadRewarded(std::string adUnitId = "scripted-rewarded");

  // Any event of any live object: Raise(id, &InterstitialEvents::OnAdShown).
  using AdNetworkBase::Raise;

  void OnDestroy() override { DestroyEverything(); }

 protected:
  void OnCreated(BannerViewId id) override;
  void OnCreated(InterstitialAdLoaderId id) override;
  void OnCreated(RewardedAdLoaderId id) override;
  void OnLoadRequested(BannerViewId id) override;
  void OnLoadRequested(InterstitialAdLoaderId id, const std::string& adUnitId) override;
  void OnLoadRequested(RewardedAdLoaderId id, const std::string& adUnitId) override;
  void OnShowRequested(BannerViewId id) override;
  void OnHideRequested(BannerViewId id) override;
  void OnShowRequested(InterstitialId id) override;
  void OnShowRequested(RewardedAdId id) override;
  void OnDestroying(BannerViewId id) override;
  void OnDestroying(InterstitialAdLoaderId id) override;
  void OnDestroying(InterstitialId id) override;
  void OnDestroying(RewardedAdLoaderId id) override;
  void OnDestroying(RewardedAdId id) override;

 private:
  void Record(std::string_view what, std::uint64_t id, std::string_view detail = {});
};

}  // namespace game
