/*
 * Stands in for an ad network: each load request draws its delay and outcome at once, then a
 * routine waits and raises the answer if the handle is still alive. Full-screen shows share the
 * single session_, which Play advances frame by frame and which the Close, Complete and Fail calls
 * can end early. Banner calls record what the strip should show, and LateUpdate applies it. Event
 * handlers may call back into this class, so state is changed before the event that reports it is
 * raised.
 */
#include "ads/DemoAdNetwork.h"

#include <algorithm>

#include "platform/Scene.h"
#include "platform/Services.h"

namespace game {

namespace {
enum What { Shown, Impression, Clicked, Dismissed, FailedToShow, Rewarded };
}  // namespace

// ---- configuration -------------------------------------------------------------------------

void DemoAdNetwork::SetFillPercent(int percent) {
  for (int u = 0; u < 3; ++u) SetFillPercent(static_cast<Unit>(u), percent);
}

// Out-of-range input is clamped, so 130 becomes 100 and -5 becomes 0. A new rate counts only for
// loads requested afterwards, as a waiting load already carries its Decision.
void DemoAdNetwork::SetFillPercent(Unit unit, int percent) { fill_[static_cast<int>(unit)] = std::clamp(percent, 0, 100); }

void DemoAdNetwork::Seed(std::uint64_t seed) {
  rng_.Seed(seed);
  // Keeps Rng() from replacing this seed at its first use.
  seeded_ = true;
}

platform::Random& DemoAdNetwork::Rng() {
  // Seeded from the engine's generator once, at first use, so runs with --seed repeat.
  if (!seeded_) {
    rng_.Seed(GetScene().GetServices().random->NextSeed());
    seeded_ = true;
  }
  return rng_;
}

// Called when a load is requested, not when it completes, so the order of requests fixes which
// draws each one gets. A Value() of 0.25 gives a delay of 0.5 + 1.0 * 0.25 = 0.75 s; at a fill
// rate of 30, a Range draw of 29 fills and one of 30 does not.
DemoAdNetwork::Decision DemoAdNetwork::Decide(Unit unit) {
  platform::Random& r = Rng();
  // Both draws always happen, so the sequence does not depend on the fill rate.
  const float delay = kMinLoadSeconds + (kMaxLoadSeconds - kMinLoadSeconds) * r.Value();
  const bool fill = r.Range(100) < FillPercent(unit);
  return {delay, fill};
}

// ---- lifecycle -----------------------------------------------------------------------------

void DemoAdNetwork::Awake() { LinkViews(); }

void DemoAdNetwork::LinkViews() {
  // A second pass would subscribe the handlers twice and make one press count as two.
  if (linked_) return;
  linked_ = true;
  if (DemoAdScreen* s = adScreen.Get()) {
    s->onClosePressed.Add([this] { CloseFullScreen(); }, this);
    s->onCreativePressed.Add([this] { ClickFullScreen(); }, this);
  }
  if (DemoBannerStrip* b = bannerStrip.Get()) {
    b->onCreativePressed.Add([this] { ClickBanner(); }, this);
    ApplyStrip();
  }
}

void DemoAdNetwork::OnDestroy() {
  if (DemoAdScreen* s = adScreen.Get()) {
    s->onClosePressed.RemoveOwner(this);
    s->onCreativePressed.RemoveOwner(this);
  }
  if (DemoBannerStrip* b = bannerStrip.Get()) b->onCreativePressed.RemoveOwner(this);
  // Cleared before DestroyEverything, so an OnDestroying for the ad on screen no longer matches
  // and leaves the routine and the screen alone.
  session_ = {};
  DestroyEverything();
}

// ---- loads ---------------------------------------------------------------------------------

void DemoAdNetwork::OnLoadRequested(BannerViewId id) {
  bannerStates_[id.value] = {};
  StartRoutine(LoadBanner(id, Decide(Unit::Banner)));
}

void DemoAdNetwork::OnLoadRequested(InterstitialAdLoaderId id, const std::string& adUnitId) {
  StartRoutine(LoadInterstitial(id, adUnitId, Decide(Unit::Interstitial)));
}

void DemoAdNetwork::OnLoadRequested(RewardedAdLoaderId id, const std::string& adUnitId) {
  StartRoutine(LoadRewarded(id, adUnitId, Decide(Unit::Rewarded)));
}

platform::Routine DemoAdNetwork::LoadBanner(BannerViewId id, Decision d) {
  co_await platform::WaitSeconds{d.delay};
  // Looked up only after the wait: the banner may have been destroyed meanwhile, and an iterator
  // taken earlier could dangle.
  auto it = bannerStates_.find(id.value);
  if (!IsAlive(id) || it == bannerStates_.end()) co_return;
  if (d.fill) {
    it->second.loaded = true;
    it->second.failed = false;
    RefreshStrip();
    Raise(id, &BannerViewEvents::OnAdLoaded);
    BannerImpressionIfDue();
  } else {
    it->second.failed = true;
    RefreshStrip();
    Raise(id, &BannerViewEvents::OnAdFailedToLoad, std::string(kNoFillMessage));
  }
}

// adUnitId is taken by value so that the routine's frame owns it; a reference could dangle by the
// time the wait ends. An ad handle is made only on a fill.
platform::Routine DemoAdNetwork::LoadInterstitial(InterstitialAdLoaderId loader, std::string adUnitId, Decision d) {
  co_await platform::WaitSeconds{d.delay};
  if (!IsAlive(loader)) co_return;
  if (d.fill) {
    InterstitialId ad = NewInterstitial(std::move(adUnitId));
    Raise(loader, &InterstitialAdLoaderEvents::OnAdLoaded, ad);
  } else {
    Raise(loader, &InterstitialAdLoaderEvents::OnAdFailedToLoad, std::string(kNoFillMessage));
  }
}

platform::Routine DemoAdNetwork::LoadRewarded(RewardedAdLoaderId loader, std::string adUnitId, Decision d) {
  co_await platform::WaitSeconds{d.delay};
  if (!IsAlive(loader)) co_return;
  if (d.fill) {
    RewardedAdId ad = NewRewardedAd(std::move(adUnitId));
    Raise(loader, &RewardedAdLoaderEvents::OnAdLoaded, ad);
  } else {
    Raise(loader, &RewardedAdLoaderEvents::OnAdFailedToLoad, std::string(kNoFillMessage));
  }
}

// ---- banner --------------------------------------------------------------------------------

void DemoAdNetwork::OnShowRequested(BannerViewId id) {
  shownBanner_ = id;
  RefreshStrip();
  // The banner may have loaded before it was shown; when the load comes last, LoadBanner makes
  // this call instead.
  BannerImpressionIfDue();
}

void DemoAdNetwork::OnHideRequested(BannerViewId id) {
  if (shownBanner_ != id) return;
  auto it = bannerStates_.find(id.value);
  // Remembers whether an ad was up. When loaded banner A is replaced by B, this turns true, B is
  // shown while still loading and the creative stays. B's answer then clears the flag, leaving the
  // creative on a fill or the placeholder on a no-fill.
  keepCreative_ = it != bannerStates_.end() && it->second.loaded;
  shownBanner_ = {};
  RefreshStrip();
}

void DemoAdNetwork::OnDestroying(BannerViewId id) {
  // Hide before erasing, because OnHideRequested reads the loaded flag from the entry.
  if (shownBanner_ == id) OnHideRequested(id);
  bannerStates_.erase(id.value);
}

void DemoAdNetwork::LateUpdate() {
  if (stripDirty_) ApplyStrip();
}

void DemoAdNetwork::ApplyStrip() {
  stripDirty_ = false;
  bool filled = false;
  if (auto it = bannerStates_.find(shownBanner_.value); shownBanner_ && it != bannerStates_.end()) {
    if (it->second.loaded || it->second.failed) keepCreative_ = false;
    filled = it->second.loaded || keepCreative_;
  }
  if (DemoBannerStrip* b = bannerStrip.Get()) b->SetState(static_cast<bool>(shownBanner_), filled);
}

void DemoAdNetwork::BannerImpressionIfDue() {
  auto it = bannerStates_.find(shownBanner_.value);
  if (!shownBanner_ || it == bannerStates_.end() || !it->second.loaded || it->second.impressionSent) return;
  // Set before raising, so a handler that shows the banner again cannot cause a second impression
  // for the same load.
  it->second.impressionSent = true;
  const BannerInfo* info = Info(shownBanner_);
  Raise(shownBanner_, &BannerViewEvents::OnImpression,
        ImpressionData(ImpressionJson("banner", info ? info->adUnitId : std::string())));
}

bool DemoAdNetwork::ClickBanner() {
  if (!shownBanner_) return false;
  BannerViewId id = shownBanner_;
  Raise(id, &BannerViewEvents::OnAdClicked);
  Raise(id, &BannerViewEvents::OnLeftApplication);
  Raise(id, &BannerViewEvents::OnReturnedToApplication);
  return true;
}

std::string DemoAdNetwork::ImpressionJson(std::string_view format, std::string_view adUnitId) const {
  std::string s = R"({"network":"demo","format":")";
  s += format;
  s += R"(","adUnitId":")";
  s += adUnitId;
  s += R"("})";
  return s;
}

// ---- full-screen ads -----------------------------------------------------------------------

void DemoAdNetwork::OnShowRequested(InterstitialId id) {
  const FullScreenInfo* info = Info(id);
  // Tested first, so a repeated Show of the ad now on screen reports that it was already shown,
  // not that another ad is in the way.
  if (info && info->showRequested) {
    StartRoutine(FailShowNextFrame(FullScreen::Interstitial, id.value, "The ad has already been shown"));
  } else if (session_.kind != FullScreen::None) {
    StartRoutine(FailShowNextFrame(FullScreen::Interstitial, id.value, "Another ad is on screen"));
  } else {
    StartSession(FullScreen::Interstitial, id.value);
  }
}

void DemoAdNetwork::OnShowRequested(RewardedAdId id) {
  const FullScreenInfo* info = Info(id);
  if (info && info->showRequested) {
    StartRoutine(FailShowNextFrame(FullScreen::Rewarded, id.value, "The ad has already been shown"));
  } else if (session_.kind != FullScreen::None) {
    StartRoutine(FailShowNextFrame(FullScreen::Rewarded, id.value, "Another ad is on screen"));
  } else {
    StartSession(FullScreen::Rewarded, id.value);
  }
}

void DemoAdNetwork::OnDestroying(InterstitialId id) {
  // Both kind and number must match, since the number alone does not tell an interstitial from a
  // rewarded ad.
  if (session_.kind == FullScreen::Interstitial && session_.id == id.value) {
    // Destroyed while on screen: it goes without further events.
    StopRoutine(session_.routine);
    session_ = {};
    if (DemoAdScreen* s = adScreen.Get()) s->Close();
  }
}

void DemoAdNetwork::OnDestroying(RewardedAdId id) {
  if (session_.kind == FullScreen::Rewarded && session_.id == id.value) {
    StopRoutine(session_.routine);
    session_ = {};
    if (DemoAdScreen* s = adScreen.Get()) s->Close();
  }
}

platform::Routine DemoAdNetwork::FailShowNextFrame(FullScreen kind, std::uint64_t id, std::string message) {
  co_await platform::WaitFrame{};
  RaiseFullScreen(kind, id, FailedToShow, message);
}

void DemoAdNetwork::StartSession(FullScreen kind, std::uint64_t id) {
  session_ = {};
  session_.kind = kind;
  session_.id = id;
  if (DemoAdScreen* s = adScreen.Get())
    s->Open(kind == FullScreen::Rewarded ? DemoAdScreen::Mode::Rewarded : DemoAdScreen::Mode::Interstitial,
            kVideoSeconds);
  // Play waits a frame before it touches the session, so the routine's id is stored before Play
  // can raise anything.
  session_.routine = StartRoutine(Play());
}

platform::Routine DemoAdNetwork::Play() {
  co_await platform::WaitFrame{};
  EnsureShown();
  while (session_.watched < kVideoSeconds) {
    co_await platform::WaitFrame{};
    // The cap makes the last step land on exactly 5 s: 4.99 plus a 0.02 s frame gives 5, not 5.01,
    // and the loop ends.
    session_.watched = std::min(kVideoSeconds, session_.watched + GetScene().GetClock().DeltaTime());
    if (DemoAdScreen* s = adScreen.Get()) s->SetProgress(session_.watched, false);
  }
  if (session_.kind == FullScreen::Rewarded) {
    GiveReward();
    co_await platform::WaitSeconds{kEarnedSeconds};
  }
  session_.routine = 0;  // ending here; EndSession must not stop this routine again
  EndSession(false);
}

void DemoAdNetwork::EnsureShown() {
  if (session_.kind == FullScreen::None || session_.shownRaised) return;
  // Marked before raising, with kind and id copied out, because a handler of Shown may end the
  // session or call back in here. Both events still go to the same ad, once.
  session_.shownRaised = true;
  const FullScreen kind = session_.kind;
  const std::uint64_t id = session_.id;
  RaiseFullScreen(kind, id, Shown);
  RaiseFullScreen(kind, id, Impression);
}

void DemoAdNetwork::GiveReward() {
  // rewardGiven keeps a CompleteFullScreen during the final second from paying twice; an
  // interstitial passes through with no effect.
  if (session_.kind != FullScreen::Rewarded || session_.rewardGiven) return;
  session_.rewardGiven = true;
  if (DemoAdScreen* s = adScreen.Get()) s->SetProgress(kVideoSeconds, true);
  RaiseFullScreen(FullScreen::Rewarded, session_.id, Rewarded);
}

void DemoAdNetwork::EndSession(bool failed) {
  // The session is cleared and the screen closed before the event goes out. A Dismissed handler
  // may thus show the next ad at once: its Show finds no session in the way, and its freshly
  // opened screen is not closed again from here.
  const Session ended = session_;
  if (ended.routine != 0) StopRoutine(ended.routine);
  session_ = {};
  if (DemoAdScreen* s = adScreen.Get()) s->Close();
  RaiseFullScreen(ended.kind, ended.id, failed ? FailedToShow : Dismissed, failed ? "The demo ad failed to show" : "");
}

// Skips the rest of the video: called 2 s into a rewarded one, it raises Rewarded and Dismissed
// without the one-second wait between them. EnsureShown covers a call made before Play's first
// step, and the check before EndSession covers a handler that already ended the session.
bool DemoAdNetwork::CompleteFullScreen() {
  if (session_.kind == FullScreen::None) return false;
  EnsureShown();
  GiveReward();
  if (session_.kind != FullScreen::None) EndSession(false);
  return true;
}

bool DemoAdNetwork::CloseFullScreen() {
  if (session_.kind == FullScreen::None) return false;
  EnsureShown();
  if (session_.kind != FullScreen::None) EndSession(false);
  return true;
}

bool DemoAdNetwork::FailFullScreen() {
  if (session_.kind == FullScreen::None) return false;
  // No EnsureShown here, so a failure in the first frame arrives without Shown or Impression
  // before it.
  EndSession(true);
  return true;
}

bool DemoAdNetwork::ClickFullScreen() {
  if (session_.kind == FullScreen::None) return false;
  EnsureShown();
  if (session_.kind != FullScreen::None) RaiseFullScreen(session_.kind, session_.id, Clicked);
  return true;
}

void DemoAdNetwork::RaiseFullScreen(FullScreen kind, std::uint64_t id, int what, const std::string& message) {
  if (kind == FullScreen::Interstitial) {
    InterstitialId ad{id};
    const FullScreenInfo* info = Info(ad);
    switch (what) {
      case Shown: Raise(ad, &InterstitialEvents::OnAdShown); break;
      case Impression:
        Raise(ad, &InterstitialEvents::OnAdImpression,
              ImpressionData(ImpressionJson("interstitial", info ? info->adUnitId : std::string())));
        break;
      case Clicked: Raise(ad, &InterstitialEvents::OnAdClicked); break;
      case Dismissed: Raise(ad, &InterstitialEvents::OnAdDismissed); break;
      case FailedToShow: Raise(ad, &InterstitialEvents::OnAdFailedToShow, message); break;
      default: break;
    }
  } else if (kind == FullScreen::Rewarded) {
    RewardedAdId ad{id};
    const FullScreenInfo* info = Info(ad);
    switch (what) {
      case Shown: Raise(ad, &RewardedAdEvents::OnAdShown); break;
      case Impression:
        Raise(ad, &RewardedAdEvents::OnAdImpression,
              ImpressionData(ImpressionJson("rewarded", info ? info->adUnitId : std::string())));
        break;
      case Clicked: Raise(ad, &RewardedAdEvents::OnAdClicked); break;
      case Dismissed: Raise(ad, &RewardedAdEvents::OnAdDismissed); break;
      case FailedToShow: Raise(ad, &RewardedAdEvents::OnAdFailedToShow, message); break;
      case Rewarded: Raise(ad, &RewardedAdEvents::OnRewarded, Reward{kRewardAmount, std::string(kRewardType)}); break;
      default: break;
    }
  }
}

}  // namespace game
