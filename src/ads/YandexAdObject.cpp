/*
 * Supplies the steps the ad units share. Request replaces the ad object and starts a load, while
 * Reload only repeats the load after a wait. Inside Request the order matters: the old object goes
 * before a new one is made, and the handlers are attached before loading starts.
 */
#include "ads/YandexAdObject.h"

#include "ads/YandexAds.h"
#include "core/Ports.h"
#include "platform/Log.h"

namespace game {

void YandexAdObject::Awake() { Request(); }

void YandexAdObject::Request() {
  Destroy();
  Create();
  SubscribeToLogs();
  Caching();
}

platform::Routine YandexAdObject::Reload(float time) {
  co_await platform::WaitSeconds{time};
  Caching();
}

void YandexAdObject::OnAfterShow() {
  // Cleared before it runs: the action may ask this unit for the next show.
  Action action = std::move(afterShow);
  afterShow = nullptr;
  shown = false;
  if (action) action();
}

void YandexAdObject::OnOpening() {
  if (onOpening.HasSubscribers()) onOpening.Raise();
}
void YandexAdObject::OnClosing() {
  if (onClosing.HasSubscribers()) onClosing.Raise();
}
void YandexAdObject::OnFailed() {
  if (onFailed.HasSubscribers()) onFailed.Raise();
}

void YandexAdObject::RestartInterstitialInterval() { YandexAds::RestartInterstitialInterval(GetScene()); }

void YandexAdObject::DisplayMessage(std::string_view message) { platform::Log::Info(message); }

void YandexAdObject::OnDestroy() {
  // Routines stop first, so that no waiting reload calls Caching once the ad and the loaders are
  // released.
  StopAllRoutines();
  Destroy();
  ReleaseLoaders();
}

AdNetworkClient* YandexAdObject::Client() {
  AdNetworkClient* c = Port<AdNetworkClient>();
  // Quiet while the unit itself is going (the client may have gone first at shutdown).
  if (!c && !warnedNoClient_ && !IsDestroying()) {
    warnedNoClient_ = true;
    platform::Log::Error("No ad network client in the scene; the " + Name() + " ad unit stays idle");
  }
  return c;
}

void YandexAdObject::CancelReloadsAndReloadIn(float seconds) {
  // Without this, each earlier wait would still end in a load of its own.
  StopAllRoutines();
  StartRoutine(Reload(seconds));
}

void YandexAdObject::LogImpression(const ImpressionData& data) {
  DisplayMessage("HandleImpression event received with data: " + (data ? *data : std::string("null")));
}

}  // namespace game
