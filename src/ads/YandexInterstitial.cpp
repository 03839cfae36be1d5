#include "ads/YandexInterstitial.h"

#include "ads/YandexAds.h"
#include "platform/Log.h"

namespace game {

namespace {
std::string_view TrueFalse(bool b) { return b ? "True" : "False"; }
}  // namespace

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
