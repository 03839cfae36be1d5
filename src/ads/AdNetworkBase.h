// Bookkeeping shared by the ad network clients: the tables of live objects with their event
// hubs, id allocation, and raising an event on an object. An implementation decides what a
// load or a show does (the On... hooks, called after the bookkeeping) and later reports the
// outcome through Raise and the New... makers.
//
// Invariants: ids are unique across all kinds for the life of the client and never reused;
// a call with an id that is not alive does nothing (no hook runs); an object's hubs stay valid
// while one of its events is being raised, even if a handler destroys the object.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "ads/AdNetworkClient.h"

namespace game {

class AdNetworkBase : public AdNetworkClient {
 public:
  struct BannerInfo {
    std::string adUnitId;
    AdSize size;
    AdPosition position = AdPosition::BottomCenter;
    bool shown = false;  // Show was called more recently than Hide
  };
  struct FullScreenInfo {
    std::string adUnitId;
    // Show has been called on it (set once the show hook has returned, so the hook sees
    // whether this is the ad's first show: a full-screen ad is single-use).
    bool showRequested = false;
  };

  // ---- AdNetworkClient ---------------------------------------------------------------------
  BannerViewId CreateBannerView(std::string_view adUnitId, AdSize size, AdPosition position) override;
  void LoadAd(BannerViewId banner, const AdRequest& request) override;
  void Show(BannerViewId banner) override;
  void Hide(BannerViewId banner) override;
  void Destroy(BannerViewId banner) override;
  BannerViewEvents* Events(BannerViewId banner) override { return Hub(banners_, banner); }

  InterstitialAdLoaderId CreateInterstitialAdLoader() override;
  void LoadAd(InterstitialAdLoaderId loader, const AdRequestConfiguration& config) override;
  void Destroy(InterstitialAdLoaderId loader) override;
  InterstitialAdLoaderEvents* Events(InterstitialAdLoaderId loader) override { return Hub(interLoaders_, loader); }
  void Show(InterstitialId ad) override;
  void Destroy(InterstitialId ad) override;
  InterstitialEvents* Events(InterstitialId ad) override { return Hub(interstitials_, ad); }

  RewardedAdLoaderId CreateRewardedAdLoader() override;
  void LoadAd(RewardedAdLoaderId loader, const AdRequestConfiguration& config) override;
  void Destroy(RewardedAdLoaderId loader) override;
  RewardedAdLoaderEvents* Events(RewardedAdLoaderId loader) override { return Hub(rewardLoaders_, loader); }
  void Show(RewardedAdId ad) override;
  void Destroy(RewardedAdId ad) override;
  RewardedAdEvents* Events(RewardedAdId ad) override { return Hub(rewardeds_, ad); }

  // ---- inspection --------------------------------------------------------------------------
  const BannerInfo* Info(BannerViewId id) const { return InfoOf(banners_, id); }
  const FullScreenInfo* Info(InterstitialId id) const { return InfoOf(interstitials_, id); }
  const FullScreenInfo* Info(RewardedAdId id) const { return InfoOf(rewardeds_, id); }
  bool IsAlive(BannerViewId id) const { return banners_.contains(id.value); }
  bool IsAlive(InterstitialAdLoaderId id) const { return interLoaders_.contains(id.value); }
  bool IsAlive(InterstitialId id) const { return interstitials_.contains(id.value); }
  bool IsAlive(RewardedAdLoaderId id) const { return rewardLoaders_.contains(id.value); }
  bool IsAlive(RewardedAdId id) const { return rewardeds_.contains(id.value); }
  // Live objects of each kind (tests check that nothing leaks).
  size_t LiveBannerCount() const { return banners_.size(); }
  size_t LiveInterstitialCount() const { return interstitials_.size(); }
  size_t LiveRewardedCount() const { return rewardeds_.size(); }

 protected:
  // ---- what an implementation does with a request (the object is alive) ----------------
  virtual void OnCreated(BannerViewId) {}
  virtual void OnCreated(InterstitialAdLoaderId) {}
  virtual void OnCreated(RewardedAdLoaderId) {}
  virtual void OnLoadRequested(BannerViewId) {}
  virtual void OnLoadRequested(InterstitialAdLoaderId, const std::string& /*adUnitId*/) {}
  virtual void OnLoadRequested(RewardedAdLoaderId, const std::string& /*adUnitId*/) {}
  virtual void OnShowRequested(BannerViewId) {}
  virtual void OnHideRequested(BannerViewId) {}
  virtual void OnShowRequested(InterstitialId) {}
  virtual void OnShowRequested(RewardedAdId) {}
  // Called before the object leaves the table.
  virtual void OnDestroying(BannerViewId) {}
  virtual void OnDestroying(InterstitialAdLoaderId) {}
  virtual void OnDestroying(InterstitialId) {}
  virtual void OnDestroying(RewardedAdLoaderId) {}
  virtual void OnDestroying(RewardedAdId) {}

  // ---- reporting outcomes ------------------------------------------------------------------
  // A full-screen ad that a loader has just loaded (raise the loader's OnAdLoaded with it).
  InterstitialId NewInterstitial(std::string adUnitId);
  RewardedAdId NewRewardedAd(std::string adUnitId);

  // Raises one event of a live object: Raise(banner, &BannerViewEvents::OnAdLoaded).
  // Returns false (and raises nothing) when the object is not alive.
  template <class Id, class Hubs, class... HubArgs, class... A>
  bool Raise(Id id, platform::Event<HubArgs...> Hubs::*hub, A&&... args) {
    std::shared_ptr<Hubs> keep = Hold(id);
    if (!keep) return false;
    ((*keep).*hub).Raise(std::forward<A>(args)...);
    return true;
  }

  void DestroyEverything();

 private:
  // One kind of object: its hubs and what the client knows about it. The hubs are shared so a
  // raise in progress keeps them alive past a Destroy.
  template <class Hubs, class Data>
  struct Entry {
    std::shared_ptr<Hubs> hubs = std::make_shared<Hubs>();
    Data info;
  };
  struct NoData {};
  template <class Hubs, class Data>
  using Table = std::map<std::uint64_t, Entry<Hubs, Data>>;

  template <class Hubs, class Data, class Id>
  static Hubs* Hub(Table<Hubs, Data>& t, Id id) {
    auto it = t.find(id.value);
    return it == t.end() ? nullptr : it->second.hubs.get();
  }
  template <class Hubs, class Data, class Id>
  static const Data* InfoOf(const Table<Hubs, Data>& t, Id id) {
    auto it = t.find(id.value);
    return it == t.end() ? nullptr : &it->second.info;
  }
  template <class Hubs, class Data, class Id>
  static std::shared_ptr<Hubs> HoldIn(Table<Hubs, Data>& t, Id id) {
    auto it = t.find(id.value);
    return it == t.end() ? nullptr : it->second.hubs;
  }
  std::shared_ptr<BannerViewEvents> Hold(BannerViewId id) { return HoldIn(banners_, id); }
  std::shared_ptr<InterstitialAdLoaderEvents> Hold(InterstitialAdLoaderId id) { return HoldIn(interLoaders_, id); }
  std::shared_ptr<InterstitialEvents> Hold(InterstitialId id) { return HoldIn(interstitials_, id); }
  std::shared_ptr<RewardedAdLoaderEvents> Hold(RewardedAdLoaderId id) { return HoldIn(rewardLoaders_, id); }
  std::shared_ptr<RewardedAdEvents> Hold(RewardedAdId id) { return HoldIn(rewardeds_, id); }

  std::uint64_t nextId_ = 1;
  Table<BannerViewEvents, BannerInfo> banners_;
  Table<InterstitialAdLoaderEvents, NoData> interLoaders_;
  Table<InterstitialEvents, FullScreenInfo> interstitials_;
  Table<RewardedAdLoaderEvents, NoData> rewardLoaders_;
  Table<RewardedAdEvents, FullScreenInfo> rewardeds_;
};

}  // namespace game
