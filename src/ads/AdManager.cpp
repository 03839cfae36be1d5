/*
 * Keeps two stored ad permissions and a readiness clock for interstitials. Start reads the
 * permissions back from the preference store, and the attempts event grants them. Update runs the
 * clock until it reaches InterAdInterval, and a trigger or a reward restarts it. Time spent in the
 * background is measured through a stored Unix timestamp and added to the same clock on resume.
 */
#include "ads/AdManager.h"

#include <charconv>
#include <ctime>

#include "audio/AudioManager.h"
#include "core/PlayField.h"
#include "core/Ports.h"
#include "economy/AttemptsCounter.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "platform/Services.h"
#include "save/PrefKeys.h"

namespace game {

namespace {
long long Now() { return AdManager::unixNow ? AdManager::unixNow() : static_cast<long long>(std::time(nullptr)); }
}  // namespace

void AdManager::Start() {
  // Ready at once, so the first interstitial of a run need not wait out the interval.
  _isInterReady = true;
  const platform::PreferenceStore& prefs = *GetScene().GetServices().prefs;
  isNoAds = save::Read(prefs, save::keys::NoAds) == 1;
  isBannerAllowed = prefs.GetInt(bannerPref, save::keys::IsBannerAllowed.defaultValue) == 1;
  isInterAllowed = prefs.GetInt(interPref, save::keys::IsInterAllowed.defaultValue) == 1;
}

void AdManager::OnEnable() {
  attemptsSub_ = AttemptsCounter::OnAttemptsChanged.Add([this](int attempts) { AttemptsHandle(attempts); }, this);
}

void AdManager::OnDisable() {
  AttemptsCounter::OnAttemptsChanged.Remove(attemptsSub_);
  attemptsSub_ = 0;
}

void AdManager::AttemptsHandle(int attempts) {
  platform::PreferenceStore& prefs = *GetScene().GetServices().prefs;
  // Exact matches suffice because the grants are stored: a count of 3 changes nothing, and Start
  // restores both flags in later runs.
  if (attempts == 1) {
    isBannerAllowed = true;
    prefs.SetInt(bannerPref, 1);
  } else if (attempts == 2) {
    isInterAllowed = true;
    prefs.SetInt(interPref, 1);
  }
}

void AdManager::Update() {
  const float dt = GetScene().GetClock().DeltaTime();
  if (!_isInterReady) {
    _interAdTimer += dt;
    if (_interAdTimer >= InterAdInterval) {
      _interAdTimer = 0;
      _isInterReady = true;
    }
  }
  if (isBannerAllowed) {
    _bannerLoadTimer += dt;
    // The timer starts at the full interval, so the first frame with banners allowed wraps it: 13
    // + 0.02 >= 13 gives 0.
    if (_bannerLoadTimer >= BannerLoadInterval) _bannerLoadTimer = 0;
  }
  // A marker cleared by a trigger or a failed load stays false only until the next Update.
  if (!_isInterLoading) _isInterLoading = true;
  if (!_isRewardLoading) _isRewardLoading = true;
}

void AdManager::RestartClock() {
  _interAdTimer = 0;
  _isInterReady = false;
}

void AdManager::TriggerInterLoad() {
  if (!isInterAllowed || isNoAds || !_isInterReady) return;
  platform::Log::Info("trigger inter load");
  RestartClock();
  _isInterLoading = false;
}

void AdManager::TriggerLoadRewardAd(std::function<void()> callback) {
  platform::Log::Info("trigger load reward");
  rewardCallback = std::move(callback);
  RestartClock();
  _isRewardLoading = false;
}

void AdManager::OnRewarded() {
  // The reward effect lives on the play field: skipped when there is none.
  PlayField::PlayRewardFX();
  if (AudioManager* audio = AudioManager::Instance()) audio->PlayGameOverSound();
  else if (ISoundEffects* sfx = Port<ISoundEffects>()) sfx->PlayGameOverSound();
  if (rewardCallback) {
    std::function<void()> callback = rewardCallback;  // the callback may replace itself
    callback();
  }
  RestartClock();
  _isRewardLoading = false;
}

void AdManager::OnLoadBanner(const void*, std::string_view) {}
void AdManager::OnInterFailedLoad(const void*) { _isInterLoading = false; }
void AdManager::OnRewardedFailedLoad(const void*) { _isRewardLoading = false; }

void AdManager::OnApplicationPause(bool paused) {
  platform::PreferenceStore& prefs = *GetScene().GetServices().prefs;
  if (paused) {
    save::Write(prefs, save::keys::PausedTime, std::to_string(Now()));
    return;
  }
  std::string stored = save::Read(prefs, save::keys::PausedTime);
  long long pausedAt = 0;
  auto [end, ec] = std::from_chars(stored.data(), stored.data() + stored.size(), pausedAt);
  if (ec != std::errc() || end != stored.data() + stored.size()) {
    platform::Log::Error("Stored pausedTime is not a number: \"" + stored + "\"; counting from 0");
    // Parsing "12x" leaves 12 behind, hence the reset; counting from 0 then adds the whole Unix
    // time, which makes the clock ready.
    pausedAt = 0;
  }
  _interAdTimer += static_cast<float>(Now() - pausedAt);
  if (_interAdTimer >= InterAdInterval) {
    _interAdTimer = 0;
    // Must come before the trigger, which returns early unless ready. With 25 s on the clock and
    // 40 s away, 65 >= 60 gets here.
    _isInterReady = true;
    TriggerInterLoad();
  }
}

}  // namespace game
