// The demo ad network: the client the desktop game uses. Nothing is downloaded; every load
// completes after 0.5 to 1.5 s of game time and fills with a configurable rate (100 % unless
// the command line's --ad-fill or the automation `ads` command says otherwise), the decisions
// coming from a generator seeded from the engine's, so a seeded run repeats exactly.
//
// Full-screen ads show as the in-game AdScreen: a 5-s demo "video" with a close button that
// works at once. A rewarded video pays its reward when the 5 s have been watched, shows
// "Reward earned!" for a second and closes by itself; closing it earlier forfeits the reward.
// An interstitial closes by itself at the end of its 5 s too. The banner is the AdBanner strip
// (320 x 50 dp, see YandexBanner) at the bottom centre.
//
// Every event is raised from this component's routines on the main thread, never inside the
// call that caused it (at the earliest on the next frame). A full-screen ad is single-use: a
// second Show of the same ad, or a Show while another full-screen ad is on screen, fails to
// show.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "ads/AdNetworkBase.h"
#include "ads/DemoAdViews.h"
#include "platform/Component.h"
#include "platform/Random.h"
#include "platform/Ref.h"
#include "platform/Routine.h"

namespace game {

class DemoAdNetwork : public platform::Component, public AdNetworkBase {
 public:
  enum class Unit { Banner = 0, Interstitial = 1, Rewarded = 2 };
  enum class FullScreen { None, Interstitial, Rewarded };

  static constexpr float kMinLoadSeconds = 0.5f;
  static constexpr float kMaxLoadSeconds = 1.5f;
  static constexpr float kVideoSeconds = 5.f;      // watching time until a reward / the end
  static constexpr float kEarnedSeconds = 1.f;     // "Reward earned!" stays this long
  static constexpr std::int32_t kRewardAmount = 1;
  static constexpr std::string_view kRewardType = "reward";
  static constexpr std::string_view kNoFillMessage = "No fill: the demo network has no ad for this request";

  platform::Ref<DemoAdScreen> adScreen;
  platform::Ref<DemoBannerStrip> bannerStrip;

  // Share of loads that succeed, 0 to 100 (clamped), for every unit or one unit.
  void SetFillPercent(int percent);
  void SetFillPercent(Unit unit, int percent);
  int FillPercent(Unit unit) const { return fill_[static_cast<int>(unit)]; }
  // Replaces the generator's seed (tests); otherwise it is seeded from the engine's.
  void Seed(std::uint64_t seed);

  // ---- the full-screen ad on screen (automation, the AdScreen's buttons) ------------------
  FullScreen OnScreen() const { return session_.kind; }
  // Each returns false when no full-screen ad is on screen.
  bool CompleteFullScreen();  // watched to the end: the reward (if any), then closed
  bool CloseFullScreen();     // closed now (a rewarded video not yet earned pays nothing)
  bool FailFullScreen();      // the show fails
  bool ClickFullScreen();     // a click on the ad
  // A click on the banner strip (clicked, left the app, returned to it).
  bool ClickBanner();

  void Awake() override;
  void LateUpdate() override;
  void OnDestroy() override;

 protected:
  void OnLoadRequested(BannerViewId id) override;
  void OnLoadRequested(InterstitialAdLoaderId id, const std::string& adUnitId) override;
  void OnLoadRequested(RewardedAdLoaderId id, const std::string& adUnitId) override;
  void OnShowRequested(BannerViewId id) override;
  void OnHideRequested(BannerViewId id) override;
  void OnShowRequested(InterstitialId id) override;
  void OnShowRequested(RewardedAdId id) override;
  void OnDestroying(BannerViewId id) override;
  void OnDestroying(InterstitialId id) override;
  void OnDestroying(RewardedAdId id) override;
  using AdNetworkBase::OnDestroying;

 private:
  struct Decision {
    float delay;
    bool fill;
  };
  struct BannerState {
    bool loaded = false;
    bool failed = false;
    bool impressionSent = false;
  };
  struct Session {
    FullScreen kind = FullScreen::None;
    std::uint64_t id = 0;
    bool shownRaised = false;
    bool rewardGiven = false;
    float watched = 0;
    platform::RoutineId routine = 0;
  };

  platform::Random& Rng();
  Decision Decide(Unit unit);
  void LinkViews();

  platform::Routine LoadBanner(BannerViewId id, Decision d);
  platform::Routine LoadInterstitial(InterstitialAdLoaderId loader, std::string adUnitId, Decision d);
  platform::Routine LoadRewarded(RewardedAdLoaderId loader, std::string adUnitId, Decision d);
  platform::Routine FailShowNextFrame(FullScreen kind, std::uint64_t id, std::string message);
  platform::Routine Play();

  void StartSession(FullScreen kind, std::uint64_t id);
  void EnsureShown();
  void GiveReward();
  // Clears the session and its screen, then raises dismissed (or failed to show).
  void EndSession(bool failed);
  void RaiseFullScreen(FullScreen kind, std::uint64_t id, int what, const std::string& message = {});

  void BannerImpressionIfDue();
  // The strip follows the shown banner; applied once per frame (a banner refresh hides,
  // replaces and shows within one call, which must not flicker the strip).
  void RefreshStrip() { stripDirty_ = true; }
  void ApplyStrip();
  std::string ImpressionJson(std::string_view format, std::string_view adUnitId) const;

  std::array<int, 3> fill_{100, 100, 100};
  platform::Random rng_{0};
  bool seeded_ = false;
  bool linked_ = false;
  std::map<std::uint64_t, BannerState> bannerStates_;
  BannerViewId shownBanner_;
  bool keepCreative_ = false;  // a replaced banner's creative stays up until the new one answers
  bool stripDirty_ = true;
  Session session_;
};

}  // namespace game
