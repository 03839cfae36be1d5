#include "ads/YandexRewarded.h"

#include "ads/YandexAds.h"
#include "platform/Log.h"

namespace game {

void YandexRewarded::Awake() {
  if (AdNetworkClient* c = Client()) {
    _rewardedAdLoader = c->CreateRewardedAdLoader();
    if (RewardedAdLoaderEvents* e = c->Events(_rewardedAdLoader)) {
      e->OnAdLoaded.Add([this](RewardedAdId ad) { HandleAdLoaded(ad); }, this);
      e->OnAdFailedToLoad.Add([this](const std::string& m) { HandleAdFailedToLoad(m); }, this);
    }
  }
  Request();
}

void YandexRewarded::Request() {
  Destroy();
  Caching();
  DisplayMessage("Rewarded Ad is requested");
}

bool YandexRewarded::Show(Action action, bool) {
  ResetAfterShowAction();
  AdNetworkClient* c = Client();
  if (c && _rewardedAd) {
    afterShow = std::move(action);
    adOpen_ = true;
    c->Show(_rewardedAd);
    return true;
  }
  DisplayMessage("RewardedAd is not ready yet");
  CancelReloadsAndReloadIn(0.f);
  return false;
}

void YandexRewarded::Destroy() {
  if (AdNetworkClient* c = Client(); c && _rewardedAd) c->Destroy(_rewardedAd);
  _rewardedAd = {};
}

void YandexRewarded::SubscribeToLogs() {
  AdNetworkClient* c = Client();
  RewardedAdEvents* e = c ? c->Events(_rewardedAd) : nullptr;
  if (!e) return;
  e->OnAdShown.Add([this] { HandleAdShown(); }, this);
  e->OnAdFailedToShow.Add([this](const std::string& m) { HandleAdFailedToShow(m); }, this);
  e->OnAdDismissed.Add([this] { HandleAdDismissed(); }, this);
  e->OnAdClicked.Add([this] { HandleAdClicked(); }, this);
  e->OnAdImpression.Add([this](const ImpressionData& d) { LogImpression(d); }, this);
  e->OnRewarded.Add([this](const Reward& r) { HandleRewarded(r); }, this);
}

void YandexRewarded::Caching() {
  if (AdNetworkClient* c = Client(); c && _rewardedAdLoader)
    c->LoadAd(_rewardedAdLoader, AdRequestConfiguration{adUnitId});
}

void YandexRewarded::ReleaseLoaders() {
  if (AdNetworkClient* c = Client(); c && _rewardedAdLoader) c->Destroy(_rewardedAdLoader);
  _rewardedAdLoader = {};
}

void YandexRewarded::HandleAdLoaded(RewardedAdId ad) {
  DisplayMessage("HandleAdLoaded event received");
  // Keep the newest video when two loads were in flight; the other could never be shown.
  if (_rewardedAd && _rewardedAd != ad && !adOpen_) Destroy();
  _rewardedAd = ad;
  SubscribeToLogs();
}

void YandexRewarded::HandleAdFailedToLoad(const std::string& message) {
  DisplayMessage("HandleAdFailedToLoad event received with message: " + message);
  StartRoutine(Reload(kRetryAfterFailure));
  OnFailed();
}

void YandexRewarded::HandleAdShown() {
  DisplayMessage("HandleAdShown event received");
  OnOpening();
  YandexAds::RestartInterstitialInterval();
}

void YandexRewarded::HandleAdClicked() {
  DisplayMessage("HandleAdClicked event received");
  YandexAds::RestartInterstitialInterval();
}

void YandexRewarded::HandleRewarded(const Reward& reward) {
  DisplayMessage(platform::FormatIndexed("HandleRewarded event received: amount = {0}, type = {1}",
                                         {std::to_string(reward.amount), reward.type}));
  OnAfterShow();
  shown = false;
  YandexAds::RestartInterstitialInterval();
}

void YandexRewarded::HandleAdDismissed() {
  DisplayMessage("HandleAdDismissed event received");
  adOpen_ = false;
  Request();
  OnClosing();
  YandexAds::RestartInterstitialInterval();
}

void YandexRewarded::HandleAdFailedToShow(const std::string& message) {
  DisplayMessage("HandleAdFailedToShow event received with message: " + message);
  adOpen_ = false;
  // A video that failed to show is spent: load the next one, so the next request can succeed.
  Request();
  OnFailed();
}

}  // namespace game
