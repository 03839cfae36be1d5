// A bare scene with platform services (in-memory store, seeded generator), the ad units, the
// pacing and the overlay over a scripted (or the demo) ad network, virtual time, and a log
// catcher. Shared by the ad tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ads/AdOverlay.h"
#include "ads/DemoAdNetwork.h"
#include "ads/InterCheck.h"
#include "unit/ads/ScriptedAdNetwork.h"
#include "ads/YandexAds.h"
#include "core/Ports.h"
#include "platform/services/StandaloneServices.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "platform/Random.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

namespace adtest {

// The string table as far as the ads need it.
struct FakeTexts : platform::Component, game::ITexts {
  std::optional<std::string> GetLocalizedTextForTag(std::string_view tag) const override {
    if (tag == "ad-break") return std::string("Ad break in");
    if (tag == "txt-ad-reward-in") return std::string("Reward in {num} s");
    if (tag == "txt-ad-reward-earned") return std::string("Reward earned!");
    return std::nullopt;
  }
};

class AdsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    prefs.Open(":memory:");
    services.prefs = &prefs;
    services.random = &random;
    game::InterCheck::Forget();
    platform::Log::SetEchoToStderr(false);
    previousHook = platform::Log::SetHook([this](platform::LogLevel, std::string_view text) { log.emplace_back(text); });
  }
  void TearDown() override {
    scene.reset();
    platform::Log::SetHook(std::move(previousHook));
    platform::Log::SetEchoToStderr(true);
    game::InterCheck::Forget();
  }

  enum class Network { Scripted, Demo };

  // The scene: network, YandexAds with its three units, the overlay (full-screen blocker,
  // group, label) and the texts. Awake of everything runs once the tree is complete.
  void Build(Network kind = Network::Scripted) {
    scene.reset();  // an earlier scene goes first: its units must not find this one's network
    scene = std::make_unique<platform::Scene>(&services);
    scene->Construct([&]() -> platform::GameObject* {
      platform::GameObject* controllers = scene->CreateObject("Controllers");
      controllers->AddComponent<FakeTexts>();
      platform::GameObject* netObject = scene->CreateObject("Network", controllers);
      if (kind == Network::Scripted) {
        net = netObject->AddComponent<game::ScriptedAdNetwork>();
      } else {
        demo = netObject->AddComponent<game::DemoAdNetwork>();
        demo->Seed(1234);
      }
      platform::GameObject* overlayObject = scene->CreateObject("AdOverlay");
      overlayObject->Stretch();
      auto* group = overlayObject->AddComponent<platform::CanvasGroup>();
      auto* blocker = overlayObject->AddComponent<platform::Image>();
      blocker->raycastTarget = true;
      platform::GameObject* label = scene->CreateObject("txt-ad-break", overlayObject);
      overlayText = label->AddComponent<platform::Text>();
      overlay = overlayObject->AddComponent<game::AdOverlay>();
      overlay->canvasGroup = group;
      overlay->text = overlayText;

      platform::GameObject* adsObject = scene->CreateObject("YandexAds", controllers);
      ads = adsObject->AddComponent<game::YandexAds>();
      banner = scene->CreateObject("BannerAd", adsObject)->AddComponent<game::YandexBanner>();
      banner->adUnitId = "test-banner";
      inter = scene->CreateObject("InterstitialAd", adsObject)->AddComponent<game::YandexInterstitial>();
      inter->adUnitId = "test-interstitial";
      rewarded = scene->CreateObject("RewardedAd", adsObject)->AddComponent<game::YandexRewarded>();
      rewarded->adUnitId = "test-rewarded";
      ads->banner = banner;
      ads->interstitial = inter;
      ads->rewarded = rewarded;
      ads->adOverlay = overlay;
      return controllers;
    });
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) scene->Tick();
  }
  void Seconds(double s) { Frames(static_cast<int>(s * 60 + 0.5)); }

  // Interstitials allowed and the 60-s interval over (a player past the first game).
  void OpenTheGate() {
    game::InterCheck::SetAllowInters(true);
    Seconds(61);
  }

  int CountLog(std::string_view line) const {
    return static_cast<int>(std::count(log.begin(), log.end(), std::string(line)));
  }
  bool Logged(std::string_view line) const { return CountLog(line) > 0; }

  platform::PreferenceStore prefs;
  platform::Random random{7};
  platform::StandaloneServices standalone;  // every service; the fixture replaces a few
  platform::Services services = standalone.Get();
  platform::Log::Hook previousHook;
  std::vector<std::string> log;
  std::unique_ptr<platform::Scene> scene;

  game::ScriptedAdNetwork* net = nullptr;
  game::DemoAdNetwork* demo = nullptr;
  game::YandexAds* ads = nullptr;
  game::YandexBanner* banner = nullptr;
  game::YandexInterstitial* inter = nullptr;
  game::YandexRewarded* rewarded = nullptr;
  game::AdOverlay* overlay = nullptr;
  platform::Text* overlayText = nullptr;
};

}  // namespace adtest
