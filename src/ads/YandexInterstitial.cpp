#include "ads/YandexInterstitial.h"

#include "ads/YandexAds.h"
#include "platform/Log.h"

namespace game {

namespace {
std::string_view TrueFalse(bool b) { return b ? "True" : "False"; }
}  // namespace

void YandexInterstitial::Awake() {
  if (AdNetworkClient* c = Client()) {
    _interstitialAdLoader = c->CreateInterstitialAdLoader();
    if (InterstitialAdLoaderEvents* e = c->Events(_interstitialAdLoader)) {
      e->OnAdLoaded.Add([this](InterstitialId ad) { HandleAdLoaded(ad); }, this);
      e->OnAdFailedToLoad.Add([this](const std::string& m) { HandleAdFailedToLoad(m); }, this);
    }
  }
  Request();
}

void YandexInterstitial::Request() {
  Destroy();
  Caching();
  DisplayMessage("Interstitial is requested");
}

bool YandexInterstitial::Show(Action action, bool useActionOnFailedLoad) {
  afterShow = std::move(action);
  AdNetworkClient* c = Client();
  if (c && _interstitial) {
    if (!blocked && !shown) {
      shown = true;
      adOpen_ = true;
    c->Show(_interstitial);
      return true;
    }
    DisplayMessage(platform::FormatIndexed("Interstitial not showed - blocked is {0}, shown is {1}",
                                           {TrueFalse(blocked), TrueFalse(shown)}));
    return false;
  }
  DisplayMessage("Interstitial is not ready yet");
  CancelReloadsAndReloadIn(0.f);
  if (!useActionOnFailedLoad) ResetAfterShowAction();
  OnAfterShow();
  return false;
}

void YandexInterstitial::Destroy() {
  if (AdNetworkClient* c = Client(); c && _interstitial) c->Destroy(_interstitial);
  _interstitial = {};
}

void YandexInterstitial::SubscribeToLogs() {
  AdNetworkClient* c = Client();
  InterstitialEvents* e = c ? c->Events(_interstitial) : nullptr;
  if (!e) return;
  e->OnAdShown.Add([this] { HandleAdShown(); }, this);
  e->OnAdFailedToShow.Add([this](const std::string& m) { HandleAdFailedToShow(m); }, this);
  e->OnAdDismissed.Add([this] { HandleAdDismissed(); }, this);
  e->OnAdClicked.Add([this] { HandleAdClicked(); }, this);
  e->OnAdImpression.Add([this](const ImpressionData& d) { LogImpression(d); }, this);
}

void YandexInterstitial::Caching() {
  if (AdNetworkClient* c = Client(); c && _interstitialAdLoader)
    c->LoadAd(_interstitialAdLoader, AdRequestConfiguration{adUnitId});
}

void YandexInterstitial::ReleaseLoaders() {
  if (AdNetworkClient* c = Client(); c && _interstitialAdLoader) c->Destroy(_interstitialAdLoader);
  _interstitialAdLoader = {};
}

void YandexInterstitial::HandleAdLoaded(InterstitialId ad) {
  DisplayMessage("HandleAdLoaded event received");
  // Two loads can be in flight (a retry and a reload asked for by Show); keep the newest ad
  // and release the other, which could never be shown.
  if (_interstitial && _interstitial != ad && !adOpen_) Destroy();
  _interstitial = ad;
  SubscribeToLogs();
}

void YandexInterstitial::HandleAdFailedToLoad(const std::string& message) {
  DisplayMessage("HandleAdFailedToLoad event received with message: " + message);
  StartRoutine(Reload(kRetryAfterFailure));
}

void YandexInterstitial::HandleAdShown() {
  DisplayMessage("HandleAdShown event received");
  OnOpening();
  YandexAds::RestartInterstitialInterval();
  shown = true;
}

void YandexInterstitial::HandleAdClicked() {
  DisplayMessage("HandleAdClicked event received");
  shown = false;
  YandexAds::RestartInterstitialInterval();
}

void YandexInterstitial::HandleAdDismissed() {
  DisplayMessage("HandleAdDismissed event received");
  adOpen_ = false;
  Request();
  OnAfterShow();
  OnClosing();
  YandexAds::RestartInterstitialInterval();
}

void YandexInterstitial::HandleAdFailedToShow(const std::string& message) {
  DisplayMessage("HandleAdFailedToShow event received with message: " + message);
  adOpen_ = false;
  // An ad that failed to show cannot be shown again: load the next one, or the unit would
  // offer the spent ad (and fail) on every later request.
  Request();
  OnAfterShow();
}

}  // namespace game
