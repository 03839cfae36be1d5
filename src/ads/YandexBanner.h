// The banner unit: one banner view of 320 x 50 dp at the bottom centre of the screen, on
// screen for the whole run of the app. Every successful load is replaced by a fresh request
// 12 s later; a failed one 5 s later (a banner reload re-runs the whole Request, not only the
// load).
//
// Layout: the strip takes 320 x 50 dp. The game's canvas is 720 units wide on a reference
// phone 360 dp wide, so 1 dp = 2 canvas units and the strip is 640 x 100 canvas units.
// Screens keep their content above ReservedHeight() canvas units from the bottom.
#pragma once

#include "ads/AdNetworkClient.h"
#include "ads/YandexAdObject.h"

namespace game {

class YandexBanner : public YandexAdObject {
 public:
  static constexpr AdSize kSize{320, 50};
  // Canvas units per dp on the 720-unit-wide reference canvas (a 360 dp wide phone).
  static constexpr float kCanvasUnitsPerDp = 720.f / 360.f;
  static constexpr float kStripWidth = kSize.width * kCanvasUnitsPerDp;    // 640
  static constexpr float kStripHeight = kSize.height * kCanvasUnitsPerDp;  // 100
  static constexpr float kRefreshAfterLoad = 12.f;
  static constexpr float kRetryAfterFailure = 5.f;

  BannerViewId _banner;

  // Canvas units at the bottom of the screen that the banner covers: the strip's height while
  // a banner unit is alive, else 0. Screens lift their content by this much. Cheap to call.
  static float ReservedHeight() { return liveUnits_ > 0 ? kStripHeight : 0.f; }

  void Awake() override;
  void OnDestroy() override;

  void Request() override;
  bool Show(Action action, bool useActionOnFailedLoad) override;
  void Destroy() override;
  void Create() override;
  void SubscribeToLogs() override;
  void Caching() override;
  // Waits `time` seconds of game time, then runs the whole Request().
  platform::Routine Reload(float time) override;

 private:
  void HandleAdLoaded();
  void HandleAdFailedToLoad(const std::string& message);
  static inline int liveUnits_ = 0;
};

}  // namespace game
