// The ad pacing: owns the three ad units and decides when an interstitial may appear — never
// before the player has finished a first game (InterCheck), never within 60 s of the previous
// full-screen ad, never while a rewarded video is open (the interstitial unit's `blocked`).
// During play a level timer offers an interstitial every 6 minutes in the app (time in the
// background does not count), announced by the countdown overlay. Other parts reach it only
// through IAds.
//
// Lives on the persistent controllers object of the first scene (the game has one scene, so
// surviving scene loads needs nothing more). The interval clock is the real-time clock in
// seconds since app start.
#pragma once

#include <functional>

#include "ads/AdOverlay.h"
#include "ads/YandexBanner.h"
#include "ads/YandexInterstitial.h"
#include "ads/YandexRewarded.h"
#include "core/Ports.h"
#include "platform/Ref.h"
#include "platform/Routine.h"
#include "platform/Singleton.h"

namespace platform {
class PreferenceStore;
}

namespace game {

class YandexAds : public platform::Singleton<YandexAds>, public IAds {
 public:
  using Action = std::function<void()>;

  static constexpr float InterstitialInterval = 60.f;
  // The level timer: this many waits of one second of game time (6 minutes in the app).
  static constexpr int LevelAdSeconds = 360;

  platform::Ref<AdOverlay> adOverlay;
  platform::Ref<YandexBanner> banner;
  platform::Ref<YandexInterstitial> interstitial;
  platform::Ref<YandexRewarded> rewarded;
  platform::RoutineId levelAdCoroutine = 0;

  // Real-time clock reading at the last restart of the interval.
  static inline double _timeSinceLastInterstitial = 0;

  // Registers, restarts the interval, and blocks interstitials while a rewarded video is open.
  void Awake() override;
  // Shows the banner.
  void Start() override;
  void OnDestroy() override;

  // ---- IAds --------------------------------------------------------------------------------
  // With the interval over and interstitials allowed: the interstitial unit shows, `action`
  // runs when the ad is over. Otherwise `action` runs at once.
  void ShowInterstitial(Action action) override;
  // A rewarded video with `action` as its reward; with no video ready, an interstitial
  // instead (without the interval and permission tests), `action` running when it ends.
  void ShowRewarded(Action action) override;
  // Starts the level timer; a running one is stopped first, so at most one runs.
  void StartLevelAdCoroutine() override;
  void StopLevelAdCoroutine() override;
  // The first call ever allows interstitials (logged "Allowed Interstitials") and restarts
  // the interval; later calls do nothing.
  void OnGameEnded() override;
  bool CoversPlay() const override;
  bool FullScreenAdOnScreen() const override;

  void ShowBanner();
  bool IsLevelTimerRunning() const { return levelAdCoroutine != 0; }

  // The interval starts again at the real time of this object's scene, or of `scene` (for the
  // ad units, which live in the same scene).
  void RestartInterstitialInterval();
  static void RestartInterstitialInterval(const platform::Scene& scene);
  // True when at least InterstitialInterval real seconds have passed since the last restart.
  bool IntervalTime() const;

 private:
  platform::Routine LevelAdCoroutine();
  double RealNow() const;
  platform::PreferenceStore& Prefs() const;  // the scene's store (services are never null)
  bool registered_ = false;
};

}  // namespace game
