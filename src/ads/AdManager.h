// Attempt-based ad permissions and readiness clocks, kept in the preference store: the banner
// becomes allowed at the first game started, interstitials at the second; an interstitial
// readiness clock of 60 s (which also counts the time the app spent in the background) and a
// 13-s banner clock. The ad units are paced by YandexAds alone; nothing reads these values
// yet, and TriggerInterLoad is the only operation the game calls.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/Event.h"
#include "platform/Singleton.h"

namespace game {

class AdManager : public platform::Singleton<AdManager> {
 public:
  static constexpr float InterAdInterval = 60.f;
  static constexpr float BannerLoadInterval = 13.f;

  bool isNoAds = false;
  bool isBannerAllowed = false;
  bool isInterAllowed = false;
  std::string bannerPref = "isBannerAllowed";
  std::string interPref = "isInterAllowed";
  std::function<void()> rewardCallback;

  bool _isInterReady = false;
  float _interAdTimer = 0;
  float _bannerLoadTimer = BannerLoadInterval;
  bool _isInterLoading = false;
  bool _isRewardLoading = false;

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;

  // Attempt 1 allows the banner, attempt 2 interstitials (each stored as 1).
  void AttemptsHandle(int attempts);
  // With interstitials allowed, no "noAds" and the clock ready: logs "trigger inter load",
  // restarts the clock and clears readiness and the interstitial load marker.
  void TriggerInterLoad();
  void TriggerLoadRewardAd(std::function<void()> callback);
  // The reward effect and sound, then the kept callback; restarts the clock.
  void OnRewarded();
  void OnLoadBanner(const void* sender, std::string_view args);
  void OnInterFailedLoad(const void* sender);
  void OnRewardedFailedLoad(const void* sender);
  void RequestBanner() {}

  // Current Unix time in whole seconds (replaceable in tests).
  static inline std::function<long long()> unixNow;

 private:
  void RestartClock();
  platform::Event<int>::Id attemptsSub_ = 0;
};

}  // namespace game
