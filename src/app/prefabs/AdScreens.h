// The ad pieces of the first scene: the demo ad network, the three ad units, the pacing
// (YandexAds), the attempt-based permissions (AdManager), the attempt counter, and the ad
// views: the countdown overlay ("AdOverlay", a screen of the game's canvas, inactive while
// hidden) and, on the network's own root canvas "AdCanvas" (scaled like the game's), the
// banner strip ("AdBannerArea" holding the 640 x 100 "AdBanner") and the full-screen ad
// ("AdScreen", inactive while no ad shows). Being outside the game's canvas, the network's
// views never count among the game's screens.
//
// Draw order: the views carry their own sort orders — the banner 50 (above every screen and
// dialog, below the splash at 100), the overlay 1000, the ad screen 2000 — so they need no
// particular sibling position.
#pragma once

namespace platform {
class Engine;
class GameObject;
}  // namespace platform

namespace app {

// Canvas sort orders of the ad views.
inline constexpr int kBannerSortOrder = 50;
inline constexpr int kAdOverlaySortOrder = 1000;
inline constexpr int kAdScreenSortOrder = 2000;

// The ad-unit identifiers (settings of the units; the demo network accepts any).
inline constexpr const char* kBannerAdUnitId = "demo-banner-1";
inline constexpr const char* kInterstitialAdUnitId = "demo-interstitial-1";
inline constexpr const char* kRewardedAdUnitId = "demo-rewarded-1";

// Adds the ad controllers under `controllers` (the persistent controllers object) and the ad
// views under `canvas` (the root canvas, with its CanvasScaler). `adFillPercent` (0..100) is
// the demo network's fill rate for every unit (app::Options::adFill). Builds inside
// Scene::Construct, so it may be called from within a scene builder or on its own.
void AddAdControllers(platform::Engine& engine, platform::GameObject* controllers, platform::GameObject* canvas,
                      int adFillPercent);

}  // namespace app
