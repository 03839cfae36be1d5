/*
 * Show stores the caller's action and opens the video; the reward event, hooked up in
 * SubscribeMore, later runs it through HandleRewarded.
 */
#include "ads/YandexRewarded.h"

#include "ads/YandexAds.h"
#include "platform/Log.h"

namespace game {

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
  // `action` is dropped without running here; the false result leaves any fallback to the caller.
  DisplayMessage("RewardedAd is not ready yet");
  CancelReloadsAndReloadIn(0.f);
  return false;
}

void YandexRewarded::SubscribeMore(RewardedAdEvents& events) {
  events.OnRewarded.Add([this](const Reward& r) { HandleRewarded(r); }, this);
}

void YandexRewarded::HandleRewarded(const Reward& reward) {
  DisplayMessage(platform::FormatIndexed("HandleRewarded event received: amount = {0}, type = {1}",
                                         {std::to_string(reward.amount), reward.type}));
  OnAfterShow();
  shown = false;
  // The interval counts from the reward: one earned at 100 s keeps IntervalTime() false until 160
  // s.
  YandexAds::RestartInterstitialInterval(GetScene());
}

}  // namespace game
