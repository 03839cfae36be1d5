/*
 * Keeps one table per kind of ad object and passes requests on to the implementation's hooks.
 * Create and New calls take the next id from a single counter and add an entry; later calls look
 * the id up first and do nothing if it is gone. Hooks may call back into the client, so the order
 * of bookkeeping and hook matters in each method.
 */
#include "ads/AdNetworkBase.h"

namespace game {

// ---- banner view ---------------------------------------------------------------------------

BannerViewId AdNetworkBase::CreateBannerView(std::string_view adUnitId, AdSize size, AdPosition position) {
  BannerViewId id{nextId_++};
  // The index operator inserts the entry, and its default initializer makes the event hubs.
  auto& e = banners_[id.value];
  e.info.adUnitId = std::string(adUnitId);
  e.info.size = size;
  e.info.position = position;
  // Runs after the info is filled in, so the hook can already read it through Info.
  OnCreated(id);
  return id;
}

void AdNetworkBase::LoadAd(BannerViewId banner, const AdRequest&) {
  if (IsAlive(banner)) OnLoadRequested(banner);
}

void AdNetworkBase::Show(BannerViewId banner) {
  auto it = banners_.find(banner.value);
  if (it == banners_.end()) return;
  // Written before the hook, because a hook that destroys the banner would leave the iterator
  // dangling.
  it->second.info.shown = true;
  OnShowRequested(banner);
}

void AdNetworkBase::Hide(BannerViewId banner) {
  auto it = banners_.find(banner.value);
  if (it == banners_.end()) return;
  it->second.info.shown = false;
  OnHideRequested(banner);
}

void AdNetworkBase::Destroy(BannerViewId banner) {
  if (!IsAlive(banner)) return;
  // The hook runs while the entry still exists, so it can use Info and Events. Erasing by key
  // afterwards is harmless even if the entry has already gone.
  OnDestroying(banner);
  banners_.erase(banner.value);
}

// ---- interstitials -------------------------------------------------------------------------

InterstitialAdLoaderId AdNetworkBase::CreateInterstitialAdLoader() {
  InterstitialAdLoaderId id{nextId_++};
  // This bare lookup is what creates the loader's entry; without it the new id would not be alive.
  interLoaders_[id.value];
  OnCreated(id);
  return id;
}

void AdNetworkBase::LoadAd(InterstitialAdLoaderId loader, const AdRequestConfiguration& config) {
  if (IsAlive(loader)) OnLoadRequested(loader, config.adUnitId);
}

void AdNetworkBase::Destroy(InterstitialAdLoaderId loader) {
  if (!IsAlive(loader)) return;
  OnDestroying(loader);
  interLoaders_.erase(loader.value);
}

// Unlike the loaders, a finished ad gets no OnCreated hook. The id comes from the shared counter:
// after banner 1 and loader 2, the first ad is 3.
InterstitialId AdNetworkBase::NewInterstitial(std::string adUnitId) {
  InterstitialId id{nextId_++};
  interstitials_[id.value].info.adUnitId = std::move(adUnitId);
  return id;
}

void AdNetworkBase::Show(InterstitialId ad) {
  auto it = interstitials_.find(ad.value);
  if (it == interstitials_.end()) return;
  OnShowRequested(ad);
  // Looked up again: the hook may have destroyed the ad.
  if (auto again = interstitials_.find(ad.value); again != interstitials_.end()) again->second.info.showRequested = true;
}

void AdNetworkBase::Destroy(InterstitialId ad) {
  if (!IsAlive(ad)) return;
  OnDestroying(ad);
  interstitials_.erase(ad.value);
}

// ---- rewarded videos -----------------------------------------------------------------------

RewardedAdLoaderId AdNetworkBase::CreateRewardedAdLoader() {
  RewardedAdLoaderId id{nextId_++};
  rewardLoaders_[id.value];
  OnCreated(id);
  return id;
}

void AdNetworkBase::LoadAd(RewardedAdLoaderId loader, const AdRequestConfiguration& config) {
  if (IsAlive(loader)) OnLoadRequested(loader, config.adUnitId);
}

void AdNetworkBase::Destroy(RewardedAdLoaderId loader) {
  if (!IsAlive(loader)) return;
  OnDestroying(loader);
  rewardLoaders_.erase(loader.value);
}

RewardedAdId AdNetworkBase::NewRewardedAd(std::string adUnitId) {
  RewardedAdId id{nextId_++};
  rewardeds_[id.value].info.adUnitId = std::move(adUnitId);
  return id;
}

void AdNetworkBase::Show(RewardedAdId ad) {
  auto it = rewardeds_.find(ad.value);
  if (it == rewardeds_.end()) return;
  OnShowRequested(ad);
  // A fresh lookup for the same reason as with interstitials; a repeated show finds the flag
  // already true inside the hook.
  if (auto again = rewardeds_.find(ad.value); again != rewardeds_.end()) again->second.info.showRequested = true;
}

void AdNetworkBase::Destroy(RewardedAdId ad) {
  if (!IsAlive(ad)) return;
  OnDestroying(ad);
  rewardeds_.erase(ad.value);
}

// Drops all objects without running OnDestroying. The id counter is not reset, so old ids stay
// dead, and a raise in progress still holds its own hubs.
void AdNetworkBase::DestroyEverything() {
  banners_.clear();
  interLoaders_.clear();
  interstitials_.clear();
  rewardLoaders_.clear();
  rewardeds_.clear();
}

}  // namespace game
