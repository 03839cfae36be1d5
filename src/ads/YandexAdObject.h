// The base of the three ad units (banner, interstitial, rewarded video). A unit owns the ad
// network client's objects for its ad-unit id, keeps one ad loaded or loading at all times,
// retries on fixed delays, shows on request, and writes every client event to the log.
//
// Invariants: a unit has at most one pending action (`afterShow`; a new Show replaces it).
// "Cancelling pending reloads" stops every routine of the unit (StopAllRoutines), so a unit's
// routines are its reloads and nothing else. The client is found in the scene
// (Port<AdNetworkClient>); without one the unit logs an error once and stays idle.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "ads/AdNetworkClient.h"
#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Routine.h"

namespace game {

class YandexAdObject : public platform::Component {
 public:
  using Action = std::function<void()>;

  std::string adUnitId;     // a setting of each unit
  Action afterShow;         // the single pending action to run when the current show is over
  platform::Event<> onOpening;
  platform::Event<> onClosing;
  platform::Event<> onFailed;
  bool shown = false;       // a show is in progress (interstitial), or the banner was shown
  bool blocked = false;     // set from outside while a rewarded video is open

  // ---- virtual operations, in slot order -----------------------------------------------
  // 1. The creation step (Awake): Request().
  void Awake() override;
  // 2. Destroy(), Create(), SubscribeToLogs(), Caching().
  virtual void Request();
  // 3. True when an ad was put on screen.
  virtual bool Show(Action action, bool useActionOnFailedLoad) = 0;
  // 4. Releases the unit's current ad object.
  virtual void Destroy() = 0;
  // 5. Makes the unit's ad object when it needs one up front.
  virtual void Create() = 0;
  // 6. Subscribes the unit's handlers to its ad object's events.
  virtual void SubscribeToLogs() = 0;
  // 7. Starts loading an ad.
  virtual void Caching() = 0;
  // 8. A routine: waits `time` seconds of game time, then Caching().
  virtual platform::Routine Reload(float time);
  // 9. Runs `afterShow` if set, clears it, clears `shown`.
  virtual void OnAfterShow();
  // 10-12. Raise the matching callback list if it has listeners.
  virtual void OnOpening();
  virtual void OnClosing();
  virtual void OnFailed();

  // ---- non-virtual ---------------------------------------------------------------------
  void DisplayMessage(std::string_view message);
  void ResetAfterShowAction() { afterShow = nullptr; }

  // Releases the client's objects when the unit goes, so no handler outlives it.
  void OnDestroy() override;

 protected:
  // The scene's ad network client, or nullptr (logged once per unit).
  AdNetworkClient* Client();
  // Stops every pending reload, then schedules one after `seconds`.
  void CancelReloadsAndReloadIn(float seconds);
  // Releases objects other than the current ad (loaders); called from OnDestroy.
  virtual void ReleaseLoaders() {}
  // "HandleImpression event received with data: " + the data, or "null" when there is none.
  void LogImpression(const ImpressionData& data);
  // The interstitial interval starts again (YandexAds) after anything a full-screen ad does.
  void RestartInterstitialInterval();

 private:
  bool warnedNoClient_ = false;
};

}  // namespace game
