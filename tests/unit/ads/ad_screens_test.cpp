// The ad pieces as the scene assembles them (app::AddAdControllers) on a headless engine, and
// the automation protocol's `ads` and `ad` commands acting on them: the views' placement, the
// ad screen taking every touch, its close button, and the commands' answers.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>

#include <nlohmann/json.hpp>

#include "ads/DemoAdNetwork.h"
#include "ads/InterCheck.h"
#include "ads/YandexAds.h"
#include "app/AdsAutomation.h"
#include "app/prefabs/AdScreens.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/audio/AudioDevice.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"

using nlohmann::json;
using namespace platform;
namespace fs = std::filesystem;

namespace {

// Runs the ad controllers and the demo network in a headless engine, as the scene assembles them,
// and drives both by frames, taps and automation commands. SetUp builds a canvas and an event
// system and hands the canvas to app::AddAdControllers, then the tests reach the results through
// the scene and through YandexAds::Instance(). Ad loads take time, so a test lets about two
// seconds of frames pass before it asks for a video. Raycasts and world rectangles measure y from
// the bottom, while taps use window points measured from the top.
class AdScreensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEchoToStderr(false);
    // InterCheck caches its flag in static state that outlives an engine, so it is dropped here
    // and again in TearDown to keep one test's flag out of the next.
    game::InterCheck::Forget();
    // The process id keeps test processes that run at the same time out of each other's directory.
    dataDir = fs::temp_directory_path() / ("bp-ads-" + std::to_string(getpid()));
    EngineConfig c;
    c.headless = true;
    c.virtualTime = true;
    c.backend.size = {720, 1280};  // canvas units are pixels
    c.backend.render = RenderBackend::None;
    c.dataDir = dataDir.string();
    c.inMemoryStore = true;
    c.seed = 3;
    engine = std::make_unique<Engine>(c);
    engine->SetAudioDevice(std::make_shared<RecordingAudioDevice>());
    ASSERT_TRUE(engine->Init());
    Scene& s = engine->GetScene();
    GameObject* controllers = s.CreateObject("Controllers");
    canvas = s.CreateObject("Canvas");
    canvas->AddComponent<CanvasScaler>();
    s.CreateObject("EventSystem")->AddComponent<EventSystem>();
    app::AddAdControllers(*engine, controllers, canvas, 100);
    network = s.FindObjectOfType<game::DemoAdNetwork>();
    ads = game::YandexAds::Instance();
    ASSERT_TRUE(network && ads);
  }
  void TearDown() override {
    // The engine goes first, so nothing it owns still uses the directory when that is removed.
    engine.reset();
    std::error_code ec;
    // The error_code overload reports a failed removal without throwing out of TearDown.
    fs::remove_all(dataDir, ec);
    Log::SetEchoToStderr(true);
    game::InterCheck::Forget();
  }
  void Seconds(double s) {
    // Time is counted in frames at 60 per second; adding 0.5 rounds to the nearest frame, so 0.5 s
    // gives 30.5, cut to 30.
    for (int i = 0, n = static_cast<int>(s * 60 + 0.5); i < n; ++i) engine->Frame();
  }
  // Press and release at a window point (top-left origin), a frame each.
  void Tap(Vec2 window) {
    engine->Post({InputEvent::Type::PointerDown, window});
    engine->Frame();
    engine->Post({InputEvent::Type::PointerUp, window});
    engine->Frame();
  }

  fs::path dataDir;
  std::unique_ptr<Engine> engine;
  GameObject* canvas = nullptr;
  game::DemoAdNetwork* network = nullptr;
  game::YandexAds* ads = nullptr;
};

TEST_F(AdScreensTest, ViewsStartHiddenAndTheBannerFillsItsStripAtTheBottomCentre) {
  Scene& s = engine->GetScene();
  GameObject* overlay = s.FindObject("AdOverlay", false);
  ASSERT_NE(overlay, nullptr);
  EXPECT_FALSE(overlay->ActiveSelf());
  auto* group = overlay->GetComponent<CanvasGroup>();
  EXPECT_EQ(group->alpha, 0.f);
  EXPECT_FALSE(group->interactable);
  EXPECT_FALSE(group->blocksRaycasts);
  EXPECT_EQ(s.FindObject("AdScreen"), nullptr) << "no ad on screen";

  Seconds(2);
  GameObject* banner = s.FindObject("AdBanner");
  ASSERT_NE(banner, nullptr);
  const Rect r = banner->WorldRect();
  EXPECT_FLOAT_EQ(r.w, 640);
  // A banner 640 wide centred on a 720 canvas leaves 40 on either side, and y = 0 is the bottom
  // edge.
  EXPECT_FLOAT_EQ(r.h, 100);
  EXPECT_FLOAT_EQ(r.x, 40);
  EXPECT_FLOAT_EQ(r.y, 0);
  EXPECT_EQ(game::YandexBanner::ReservedHeight(), 100.f);
  EXPECT_NE(s.FindObject("AdBanner/Creative"), nullptr) << "the loaded demo banner shows";
}

TEST_F(AdScreensTest, TheAdScreenTakesEveryTouchAndItsCloseButtonEndsTheVideoWithoutAReward) {
  Seconds(2);
  int paid = 0;
  ads->ShowRewarded([&] { ++paid; });
  Seconds(0.5);
  Scene& s = engine->GetScene();
  GameObject* screen = s.FindObject("AdScreen");
  ASSERT_NE(screen, nullptr);
  GameObject* hit = EventSystem::Raycast(s, {360, 1000});
  ASSERT_NE(hit, nullptr);
  EXPECT_TRUE(hit == screen || hit->IsChildOf(screen)) << hit->Name();
  GameObject* bannerHit = EventSystem::Raycast(s, {360, 50});
  EXPECT_TRUE(bannerHit && bannerHit->IsChildOf(screen)) << "the ad covers the banner too";

  GameObject* close = s.FindObject("AdScreen/btn-close");
  ASSERT_NE(close, nullptr);
  const Rect c = close->WorldRect();
  // Taps the button's centre; the rectangle's y grows upwards and the window's downwards, hence
  // the subtraction from the window height of 1280.
  Tap({c.x + c.w / 2, 1280 - (c.y + c.h / 2)});
  EXPECT_EQ(network->OnScreen(), game::DemoAdNetwork::FullScreen::None);
  EXPECT_EQ(s.FindObject("AdScreen"), nullptr);
  EXPECT_EQ(paid, 0);
}

TEST_F(AdScreensTest, AutomationCommandsActOnTheAdOnScreenAndSetFillPerUnit) {
  EXPECT_EQ(app::AdCommand(*engine, {{"action", "complete"}})["error"], "no ad on screen");
  // "screen" is no ad unit, so the command must refuse it.
  EXPECT_EQ(app::AdsCommand(*engine, {{"unit", "screen"}, {"fill", true}})["ok"], false);

  Seconds(2);
  int paid = 0;
  ads->ShowRewarded([&] { ++paid; });
  // No frame runs between the request and this command: the video counts as on screen as soon as
  // it is asked for.
  json click = app::AdCommand(*engine, {{"action", "click"}});
  EXPECT_EQ(click["ok"], true);
  EXPECT_EQ(click["unit"], "rewarded");
  EXPECT_EQ(network->OnScreen(), game::DemoAdNetwork::FullScreen::Rewarded) << "a click keeps the ad";
  // No more rewarded fill: the video asked for when this one closes never loads ...
  EXPECT_EQ(app::AdsCommand(*engine, {{"unit", "rewarded"}, {"fill", false}})["ok"], true);
  EXPECT_EQ(app::AdCommand(*engine, {{"action", "complete"}})["ok"], true);
  EXPECT_EQ(paid, 1);

  // ... and the interstitial stands in.
  Seconds(2);
  // With no video loaded the request falls back to the interstitial, although no game has ended
  // and interstitials were not allowed yet.
  ads->ShowRewarded([&] { ++paid; });
  EXPECT_EQ(network->OnScreen(), game::DemoAdNetwork::FullScreen::Interstitial);
  json fail = app::AdCommand(*engine, {{"action", "fail"}});
  EXPECT_EQ(fail["unit"], "interstitial");
  EXPECT_EQ(paid, 2) << "the stand-by interstitial's action runs when it fails to show";
}

}  // namespace
