// Screenshots of the ad flow, for a person to look at before a change to its look is called
// done: the banner strip, the 3-2-1 overlay at 3, the interstitial and the rewarded video in
// the middle of their countdown, and the rewarded video once the reward is earned.
//
//   ad_screenshots <out-dir> [lang] [WxH]
//       Runs the game's ad pieces headless (software rendering, virtual time) over the play
//       background and writes ad-banner.png, ad-overlay-3.png, ad-interstitial.png,
//       ad-rewarded.png and ad-rewarded-earned.png into <out-dir>.
//       Example: build/debug/tools/ad_screenshots /tmp/ads en 720x1280
#include <cstdio>
#include <filesystem>
#include <string>

#include "ads/DemoAdNetwork.h"
#include "ads/YandexAds.h"
#include "app/Kit.h"
#include "app/prefabs/AdScreens.h"
#include "localization/LocalizationManager.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

void Run(Engine& engine, double seconds) {
  for (int i = 0, n = static_cast<int>(seconds * 60 + 0.5); i < n; ++i) engine.Frame();
}

bool Shot(Engine& engine, const fs::path& dir, const char* name) {
  engine.ForceRedraw();
  engine.Frame();
  const std::string path = (dir / name).string();
  if (!engine.SaveScreenshot(path)) {
    std::fprintf(stderr, "ad_screenshots: cannot write %s\n", path.c_str());
    return false;
  }
  std::printf("%s\n", path.c_str());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: ad_screenshots <out-dir> [lang] [WxH]\n");
    return 2;
  }
  const fs::path out = argv[1];
  std::error_code ec;
  fs::create_directories(out, ec);

  EngineConfig config;
  config.headless = true;
  config.virtualTime = true;
  config.backend.render = RenderBackend::Software;
  config.backend.size = {720, 1280};
  if (argc >= 4) {
    int w = 0, h = 0;
    if (std::sscanf(argv[3], "%dx%d", &w, &h) == 2 && w > 0 && h > 0)
      config.backend.size = {static_cast<float>(w), static_cast<float>(h)};
  }
  config.seed = 7;
  config.inMemoryStore = true;
  config.lang = argc >= 3 ? argv[2] : "en";
  config.dataDir = (fs::temp_directory_path() / "bp-ad-screenshots").string();
  Engine engine(config);
  if (!engine.Init()) return 1;
  Scene& scene = engine.GetScene();

  GameObject* controllers = nullptr;
  GameObject* canvas = nullptr;
  scene.Construct([&]() -> GameObject* {
    controllers = scene.CreateObject("Controllers");
    controllers->AddComponent<game::LocalizationManager>();
    scene.CreateObject("EventSystem")->AddComponent<EventSystem>();
    canvas = scene.CreateObject("Canvas");
    auto* scaler = canvas->AddComponent<CanvasScaler>();
    scaler->referenceResolution = {720, 1280};
    scaler->matchWidthOrHeight = 0.5f;
    // Something of the game behind the ads: the play background and an empty board.
    app::kit::AddImage(app::kit::Fill(canvas, "Background"), "bg/game");
    GameObject* board = app::kit::Rect(canvas, "Board", app::kit::anchor::Center, {0, 60}, {640, 640});
    app::kit::AddSliced(board, "board/frame");
    return canvas;
  });
  app::AddAdControllers(engine, controllers, canvas, 100);

  auto* ads = game::YandexAds::Instance();
  auto* network = scene.FindObjectOfType<game::DemoAdNetwork>();
  if (!ads || !network) return 1;

  bool ok = true;
  Run(engine, 2);  // every unit has loaded
  ok &= Shot(engine, out, "ad-banner.png");

  ads->adOverlay->Show();
  Run(engine, 1.1);  // both fades done, "3" on screen
  ok &= Shot(engine, out, "ad-overlay-3.png");
  Run(engine, 3.5);

  ads->interstitial->Show(nullptr, true);
  Run(engine, 2);
  ok &= Shot(engine, out, "ad-interstitial.png");
  network->CloseFullScreen();
  Run(engine, 2);

  ads->ShowRewarded([] { Log::Info("reward paid"); });
  Run(engine, 2);
  ok &= Shot(engine, out, "ad-rewarded.png");
  Run(engine, 3.3);
  ok &= Shot(engine, out, "ad-rewarded-earned.png");
  return ok ? 0 : 1;
}
