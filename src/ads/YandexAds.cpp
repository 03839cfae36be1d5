/*
 * Decides when ads may appear and hands each request to the unit that shows it. ShowInterstitial
 * and the level routine both test the interval and the InterCheck permission; the ad units restart
 * that interval through the static RestartInterstitialInterval. The level routine ends by opening
 * AdOverlay, which calls ShowInterstitial and starts the routine again.
 */
#include "ads/YandexAds.h"

#include "ads/InterCheck.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/Services.h"

namespace game {

platform::PreferenceStore& YandexAds::Prefs() const { return *GetScene().GetServices().prefs; }

double YandexAds::RealNow() const { return GetScene().GetClock().RealTime(); }

void YandexAds::RestartInterstitialInterval() { _timeSinceLastInterstitial = RealNow(); }

void YandexAds::RestartInterstitialInterval(const platform::Scene& scene) {
  _timeSinceLastInterstitial = scene.GetClock().RealTime();
}

// The field holds the moment of the last restart, not a duration: restarted at 100 with an
// interval of 60, this turns true at 160.
bool YandexAds::IntervalTime() const { return RealNow() - _timeSinceLastInterstitial >= InterstitialInterval; }

void YandexAds::Awake() {
  Singleton<YandexAds>::Awake();
  if (IsDestroying()) return;  // a second instance: it removes itself
  registered_ = true;
  RestartInterstitialInterval();
  if (YandexRewarded* r = rewarded.Get()) {
    // No interstitial may open over a rewarded video.
    r->onOpening.Add([this] { if (YandexInterstitial* i = interstitial.Get()) i->blocked = true; }, this);
    r->onClosing.Add([this] { if (YandexInterstitial* i = interstitial.Get()) i->blocked = false; }, this);
    // A failure lifts the block just as closing does, or interstitials would stay blocked after
    // it.
    r->onFailed.Add([this] { if (YandexInterstitial* i = interstitial.Get()) i->blocked = false; }, this);
  }
}

void YandexAds::Start() {
  // A second instance left Awake before setting registered_, so it shows no banner while it is
  // going.
  if (registered_) ShowBanner();
}

void YandexAds::OnDestroy() {
  if (YandexRewarded* r = rewarded.Get()) {
    r->onOpening.RemoveOwner(this);
    r->onClosing.RemoveOwner(this);
    r->onFailed.RemoveOwner(this);
  }
}

void YandexAds::ShowInterstitial(Action action) {
  YandexInterstitial* unit = interstitial.Get();
  if (unit && IntervalTime() && InterCheck::AllowInters(Prefs())) {
    unit->Show(std::move(action), true);
    return;
  }
  // The action runs even when no ad may show, so whatever the caller has waiting on it still goes
  // ahead.
  if (action) action();
}

void YandexAds::ShowRewarded(Action action) {
  // The action is copied here, not moved, because the interstitial below needs it when no rewarded
  // video was shown. That fallback goes straight to the unit, without the interval and permission
  // tests.
  if (YandexRewarded* r = rewarded.Get(); r && r->Show(action, true)) return;
  if (YandexInterstitial* i = interstitial.Get()) i->Show(std::move(action), false);
}

void YandexAds::StartLevelAdCoroutine() {
  // Keeps a single level routine, so another call starts the wait from zero.
  StopLevelAdCoroutine();
  levelAdCoroutine = StartRoutine(LevelAdCoroutine());
}

void YandexAds::StopLevelAdCoroutine() {
  if (levelAdCoroutine != 0) StopRoutine(levelAdCoroutine);
  levelAdCoroutine = 0;
}

platform::Routine YandexAds::LevelAdCoroutine() {
  // Game time: it stands still while the app is in the background, so only time in the app
  // counts towards the next announcement.
  for (int i = 0; i < LevelAdSeconds; ++i) co_await platform::WaitSeconds{1.f};
  levelAdCoroutine = 0;  // this routine ends here; the overlay starts the next one
  if (IntervalTime() && InterCheck::AllowInters(Prefs()))
    if (AdOverlay* o = adOverlay.Get()) o->Show();
}

void YandexAds::OnGameEnded() {
  if (InterCheck::AllowInters(Prefs())) return;
  platform::Log::Info("Allowed Interstitials");
  // With the permission alone, an interstitial could follow at once if the interval had already
  // passed; the restart makes a full interval pass first.
  RestartInterstitialInterval();
  InterCheck::SetAllowInters(Prefs(), true);
}

void YandexAds::ShowBanner() {
  if (YandexBanner* b = banner.Get()) b->Show(nullptr, true);
}

bool YandexAds::FullScreenAdOnScreen() const {
  const YandexInterstitial* i = interstitial.Get();
  const YandexRewarded* r = rewarded.Get();
  return (i && i->IsOpen()) || (r && r->IsOpen());
}

bool YandexAds::CoversPlay() const {
  const AdOverlay* o = adOverlay.Get();
  return FullScreenAdOnScreen() || (o && o->IsShowing());
}

}  // namespace game
