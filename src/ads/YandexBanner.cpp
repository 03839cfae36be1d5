/*
 * Keeps one banner view going by starting over: each load result cancels the waiting reload and
 * schedules one that runs Request() again. Request() replaces the view, loads the new one and puts
 * it up directly. It neither calls Show() nor touches `shown`, which guards Show() against
 * repeated calls. A static count of live units tells screens whether to reserve room.
 */
#include "ads/YandexBanner.h"

namespace game {

void YandexBanner::Awake() {
  // Counted before the request starts, so ReservedHeight() already answers 100 while the first
  // banner is being requested.
  ++liveUnits_;
  YandexAdObject::Awake();
}

void YandexBanner::OnDestroy() {
  --liveUnits_;
  YandexAdObject::OnDestroy();
}

void YandexBanner::Request() {
  if (AdNetworkClient* c = Client(); c && _banner) c->Hide(_banner);
  Destroy();
  Create();
  // The handlers must be in place before Caching(), or an early load result would go unheard and
  // no reload would be scheduled.
  SubscribeToLogs();
  Caching();
  if (AdNetworkClient* c = Client(); c && _banner) c->Show(_banner);
  DisplayMessage("Banner is requested");
}

bool YandexBanner::Show(Action, bool) {
  AdNetworkClient* c = Client();
  if (!c || !_banner) {
    DisplayMessage("Banner is not ready yet");
    return false;
  }
  if (shown) return false;
  c->Show(_banner);
  shown = true;
  return true;
}

void YandexBanner::Destroy() {
  if (AdNetworkClient* c = Client(); c && _banner) c->Destroy(_banner);
  // Cleared even without a client, so no later step uses the id of a view that is gone.
  _banner = {};
}

void YandexBanner::Create() {
  if (AdNetworkClient* c = Client()) _banner = c->CreateBannerView(adUnitId, kSize, AdPosition::BottomCenter);
}

void YandexBanner::SubscribeToLogs() {
  AdNetworkClient* c = Client();
  BannerViewEvents* e = c ? c->Events(_banner) : nullptr;
  if (!e) return;
  e->OnAdLoaded.Add([this] { HandleAdLoaded(); }, this);
  e->OnAdFailedToLoad.Add([this](const std::string& m) { HandleAdFailedToLoad(m); }, this);
  e->OnReturnedToApplication.Add([this] { DisplayMessage("HandleReturnedToApplication event received"); }, this);
  e->OnLeftApplication.Add([this] { DisplayMessage("HandleLeftApplication event received"); }, this);
  e->OnAdClicked.Add([this] { DisplayMessage("HandleAdClicked event received"); }, this);
  e->OnImpression.Add([this](const ImpressionData& d) { LogImpression(d); }, this);
}

void YandexBanner::Caching() {
  if (AdNetworkClient* c = Client(); c && _banner) c->LoadAd(_banner, AdRequest{});
}

platform::Routine YandexBanner::Reload(float time) {
  co_await platform::WaitSeconds{time};
  Request();
}

void YandexBanner::HandleAdLoaded() {
  DisplayMessage("HandleAdLoaded event received");
  CancelReloadsAndReloadIn(kRefreshAfterLoad);
}

void YandexBanner::HandleAdFailedToLoad(const std::string& message) {
  DisplayMessage("HandleAdFailedToLoad event received with message: " + message);
  CancelReloadsAndReloadIn(kRetryAfterFailure);
}

}  // namespace game
