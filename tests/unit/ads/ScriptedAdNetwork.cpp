/*
 * Plays the ad network for the tests and writes each request it receives as a text line into
 * operations, where tests count and compare them. A load request is only recorded and never
 * answered by itself. The test finishes it by calling LoadInterstitial or LoadRewarded, which
 * creates the ad and raises the loaded event on the loader created last. A loader must therefore
 * exist before either call.
 */
#include "unit/ads/ScriptedAdNetwork.h"

namespace game {

// Matches by prefix, so the dot matters: "interstitial." counts the ads alone, while
// "interstitial" also takes in the "interstitial-loader." lines.
int ScriptedAdNetwork::Count(std::string_view prefix) const {
  int n = 0;
  for (const std::string& op : operations)
    if (op.starts_with(prefix)) ++n;
  return n;
}

// Joins the parts with single spaces, as in "rewarded-loader.load 2 test-rewarded". An empty
// detail adds no trailing space, so exact comparisons with "banner.show 1" work.
void ScriptedAdNetwork::Record(std::string_view what, std::uint64_t id, std::string_view detail) {
  std::string line(what);
  line += ' ';
  line += std::to_string(id);
  if (!detail.empty()) {
    line += ' ';
    line += detail;
  }
  operations.push_back(std::move(line));
}

// The id is stored before the event is raised, so a handler that shows the ad at once already
// finds lastInterstitial set.
InterstitialId ScriptedAdNetwork::LoadInterstitial(std::string adUnitId) {
  InterstitialId ad = NewInterstitial(std::move(adUnitId));
  lastInterstitial = ad;
  Raise(lastInterstitialLoader, &InterstitialAdLoaderEvents::OnAdLoaded, ad);
  return ad;
}

RewardedAdId ScriptedAdNetwork::LoadRewarded(std::string adUnitId) {
  RewardedAdId ad = NewRewardedAd(std::move(adUnitId));
  lastRewarded = ad;
  Raise(lastRewardedLoader, &RewardedAdLoaderEvents::OnAdLoaded, ad);
  return ad;
}

// Logs unit and size as the view holds them, for example "banner.create 1 test-banner 320x50
// bottom-center". The position is fixed text, not read from the view.
void ScriptedAdNetwork::OnCreated(BannerViewId id) {
  lastBanner = id;
  const BannerInfo* info = Info(id);
  Record("banner.create", id.value,
         info->adUnitId + " " + std::to_string(info->size.width) + "x" + std::to_string(info->size.height) +
             " bottom-center");
}
// Keeps only the newest loader; one created later takes over the events of LoadInterstitial.
void ScriptedAdNetwork::OnCreated(InterstitialAdLoaderId id) {
  lastInterstitialLoader = id;
  Record("interstitial-loader.create", id.value);
}
void ScriptedAdNetwork::OnCreated(RewardedAdLoaderId id) {
  lastRewardedLoader = id;
  Record("rewarded-loader.create", id.value);
}
void ScriptedAdNetwork::OnLoadRequested(BannerViewId id) { Record("banner.load", id.value); }
void ScriptedAdNetwork::OnLoadRequested(InterstitialAdLoaderId id, const std::string& adUnitId) {
  Record("interstitial-loader.load", id.value, adUnitId);
}
void ScriptedAdNetwork::OnLoadRequested(RewardedAdLoaderId id, const std::string& adUnitId) {
  Record("rewarded-loader.load", id.value, adUnitId);
}
void ScriptedAdNetwork::OnShowRequested(BannerViewId id) { Record("banner.show", id.value); }
void ScriptedAdNetwork::OnHideRequested(BannerViewId id) { Record("banner.hide", id.value); }
void ScriptedAdNetwork::OnShowRequested(InterstitialId id) { Record("interstitial.show", id.value); }
void ScriptedAdNetwork::OnShowRequested(RewardedAdId id) { Record("rewarded.show", id.value); }
// Destroying only adds a line; the last ids keep their values.
void ScriptedAdNetwork::OnDestroying(BannerViewId id) { Record("banner.destroy", id.value); }
void ScriptedAdNetwork::OnDestroying(InterstitialAdLoaderId id) { Record("interstitial-loader.destroy", id.value); }
void ScriptedAdNetwork::OnDestroying(InterstitialId id) { Record("interstitial.destroy", id.value); }
void ScriptedAdNetwork::OnDestroying(RewardedAdLoaderId id) { Record("rewarded-loader.destroy", id.value); }
void ScriptedAdNetwork::OnDestroying(RewardedAdId id) { Record("rewarded.destroy", id.value); }

}  // namespace game
