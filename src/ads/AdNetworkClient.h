// The ad network's client as the ad units see it: banner views, interstitial and rewarded
// loaders, and the full-screen ads those loaders hand out, each with its events. The game's
// desktop build plugs in the demo network (DemoAdNetwork); the unit tests use a scripted one
// (tests/unit/ads); a phone build wraps a real network's SDK behind the same calls.
//
// Ownership: every object lives inside the client and is known to callers only by its id. An
// id whose object has been destroyed (or never existed) is simply ignored by every call, so a
// destroyed ad can never be shown, and Events() then answers nullptr. Event hubs belong to
// their object: use the pointer Events() returns at once, never keep it.
//
// Threads: every event is raised on the main thread, from the client's own scheduled work,
// never inside the call that asked for it. A handler may destroy the object whose event it is
// handling (the hub survives until the raise is over).
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Event.h"

namespace game {

// A typed handle to an object of the client; 0 is "none".
template <class Tag>
struct AdId {
  std::uint64_t value = 0;
  explicit operator bool() const { return value != 0; }
  friend auto operator<=>(AdId, AdId) = default;
};
using BannerViewId = AdId<struct BannerViewTag>;
using InterstitialAdLoaderId = AdId<struct InterstitialAdLoaderTag>;
using InterstitialId = AdId<struct InterstitialTag>;
using RewardedAdLoaderId = AdId<struct RewardedAdLoaderTag>;
using RewardedAdId = AdId<struct RewardedAdTag>;

// Sizes are density-independent pixels (dp): 1 dp is one pixel on a 160-dpi screen.
struct AdSize {
  int width = 320;
  int height = 50;
  friend bool operator==(AdSize, AdSize) = default;
};
enum class AdPosition { BottomCenter };

// A banner's load request: nothing beyond defaults.
struct AdRequest {};
// A full-screen ad's load request.
struct AdRequestConfiguration {
  std::string adUnitId;
};
struct Reward {
  std::int32_t amount = 0;
  std::string type;
};

// Impression data: the network's raw text, or none.
using ImpressionData = std::optional<std::string>;

struct BannerViewEvents {
  platform::Event<> OnAdLoaded;
  platform::Event<const std::string&> OnAdFailedToLoad;  // message
  platform::Event<> OnReturnedToApplication;
  platform::Event<> OnLeftApplication;
  platform::Event<> OnAdClicked;
  platform::Event<const ImpressionData&> OnImpression;
};

struct InterstitialAdLoaderEvents {
  platform::Event<InterstitialId> OnAdLoaded;
  platform::Event<const std::string&> OnAdFailedToLoad;
};

struct InterstitialEvents {
  platform::Event<> OnAdShown;
  platform::Event<const std::string&> OnAdFailedToShow;
  platform::Event<> OnAdDismissed;
  platform::Event<> OnAdClicked;
  platform::Event<const ImpressionData&> OnAdImpression;
};

struct RewardedAdLoaderEvents {
  platform::Event<RewardedAdId> OnAdLoaded;
  platform::Event<const std::string&> OnAdFailedToLoad;
};

struct RewardedAdEvents {
  platform::Event<> OnAdShown;
  platform::Event<const std::string&> OnAdFailedToShow;
  platform::Event<> OnAdDismissed;
  platform::Event<> OnAdClicked;
  platform::Event<const ImpressionData&> OnAdImpression;
  platform::Event<const Reward&> OnRewarded;
};

class AdNetworkClient {
 public:
  virtual ~AdNetworkClient() = default;

  // ---- banner view ---------------------------------------------------------------------
  virtual BannerViewId CreateBannerView(std::string_view adUnitId, AdSize size, AdPosition position) = 0;
  virtual void LoadAd(BannerViewId banner, const AdRequest& request) = 0;
  virtual void Show(BannerViewId banner) = 0;
  virtual void Hide(BannerViewId banner) = 0;
  virtual void Destroy(BannerViewId banner) = 0;
  virtual BannerViewEvents* Events(BannerViewId banner) = 0;

  // ---- interstitials -------------------------------------------------------------------
  virtual InterstitialAdLoaderId CreateInterstitialAdLoader() = 0;
  virtual void LoadAd(InterstitialAdLoaderId loader, const AdRequestConfiguration& config) = 0;
  virtual void Destroy(InterstitialAdLoaderId loader) = 0;
  virtual InterstitialAdLoaderEvents* Events(InterstitialAdLoaderId loader) = 0;
  virtual void Show(InterstitialId ad) = 0;
  virtual void Destroy(InterstitialId ad) = 0;
  virtual InterstitialEvents* Events(InterstitialId ad) = 0;

  // ---- rewarded videos -----------------------------------------------------------------
  virtual RewardedAdLoaderId CreateRewardedAdLoader() = 0;
  virtual void LoadAd(RewardedAdLoaderId loader, const AdRequestConfiguration& config) = 0;
  virtual void Destroy(RewardedAdLoaderId loader) = 0;
  virtual RewardedAdLoaderEvents* Events(RewardedAdLoaderId loader) = 0;
  virtual void Show(RewardedAdId ad) = 0;
  virtual void Destroy(RewardedAdId ad) = 0;
  virtual RewardedAdEvents* Events(RewardedAdId ad) = 0;
};

}  // namespace game
