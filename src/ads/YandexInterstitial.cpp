/*
 * Turns a show request into one of three outcomes: an ad goes up, the request is refused, or, with
 * nothing loaded, a reload is scheduled and the action is settled on the spot.
 */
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
  // Dropped before OnAfterShow(), which would otherwise run it at once: a rewarded fallback must
  // not pay out without an ad.
  if (!useActionOnFailedLoad) ResetAfterShowAction();
  OnAfterShow();
  return false;
}

}  // namespace game
