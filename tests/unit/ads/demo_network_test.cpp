// The demo ad network: load timing and fill from a fixed seed, the full-screen "video" with
// its reward after 5 s, and the single-use and one-at-a-time rules of full-screen ads.
#include "AdsFixture.h"

using namespace game;

namespace {

// Checks the demo network at two levels: alone, through the client interface, and beneath the real
// ad units that the fixture builds. Alone() replaces the fixture's scene with one that holds just
// a seeded network, and Loads() measures its answers in ticks of that scene. The other tests call
// Build(Network::Demo), wait two seconds for the first loads, then act through YandexAds and read
// the outcome from the log, the network's on-screen state and the number of paid actions.
class DemoNetworkTest : public adtest::AdsFixture {
 protected:
  // A network alone in a scene, its loads driven straight through the client interface.
  DemoAdNetwork* Alone(std::uint64_t seed) {
    // The old scene is destroyed before its successor is built, so two scenes do not share the
    // services. A network pointer from an earlier call is dangling afterwards.
    scene.reset();
    scene = std::make_unique<platform::Scene>(&services);
    auto* n = scene->CreateObject("Network")->AddComponent<DemoAdNetwork>();
    n->Seed(seed);
    return n;
  }

  struct Outcome {
    int frames;  // frames from the request to the event
    bool loaded;
    // Lets two whole runs be compared as vectors, timing and result together.
    bool operator==(const Outcome&) const = default;
  };
  // `count` interstitial loads one after another; when each one answered and how.
  std::vector<Outcome> Loads(DemoAdNetwork* n, int count) {
    std::vector<Outcome> out;
    InterstitialAdLoaderId loader = n->CreateInterstitialAdLoader();
    int frames = 0;
    bool answered = false, loaded = false;
    n->Events(loader)->OnAdLoaded.Add([&](InterstitialId ad) {
      answered = loaded = true;
      // Loaded ads are given back at once, so they do not pile up while the one loader is used
      // again for the next request.
      n->Destroy(ad);
    });
    n->Events(loader)->OnAdFailedToLoad.Add([&](const std::string&) { answered = true; });
    for (int i = 0; i < count; ++i) {
      answered = loaded = false;
      frames = 0;
      n->LoadAd(loader, AdRequestConfiguration{"unit"});
      EXPECT_FALSE(answered) << "never inside the call";
      // The cap ends the wait for a load that gives no answer; it would be recorded as 200 frames,
      // which fails the caller's upper bound of 91.
      while (!answered && frames < 200) {
        scene->Tick();
        ++frames;
      }
      out.push_back({frames, loaded});
    }
    return out;
  }
};

TEST_F(DemoNetworkTest, LoadsAnswerWithinHalfToOneAndAHalfSecondsAtTheFillRateAndRepeatWithTheSeed) {
  struct Case {
    int fill;
    int minLoaded, maxLoaded;
  };
  // Fill rates of 100 and 0 must be exact. At 50 about 20 of the 40 loads should succeed, and the
  // range of 10 to 30 leaves room for chance without tying the test to one seed's count.
  for (Case c : {Case{100, 40, 40}, Case{0, 0, 0}, Case{50, 10, 30}}) {
    SCOPED_TRACE(c.fill);
    DemoAdNetwork* n = Alone(99);
    n->SetFillPercent(c.fill);
    std::vector<Outcome> first = Loads(n, 40);
    int loaded = 0;
    for (const Outcome& o : first) {
      // Half a second is 30 frames and one and a half seconds 90; one more frame is allowed for
      // rounding.
      EXPECT_GE(o.frames, 30);
      EXPECT_LE(o.frames, 91);
      loaded += o.loaded;
    }
    EXPECT_GE(loaded, c.minLoaded);
    EXPECT_LE(loaded, c.maxLoaded);
    // This destroys the network behind n, so n must not be used from here on.
    DemoAdNetwork* again = Alone(99);
    again->SetFillPercent(c.fill);
    EXPECT_EQ(Loads(again, 40), first) << "the same seed gives the same run";
  }
}

TEST_F(DemoNetworkTest, PerUnitFillAppliesToLaterLoadsOfThatUnitOnly) {
  Build(Network::Demo);
  demo->SetFillPercent(DemoAdNetwork::Unit::Rewarded, 0);
  Seconds(2);
  // One load for each unit: banner, interstitial and rewarded.
  EXPECT_EQ(CountLog("HandleAdLoaded event received"), 3) << "requested before the change";
  EXPECT_TRUE(Logged("HandleImpression event received with data: "
                     "{\"network\":\"demo\",\"format\":\"banner\",\"adUnitId\":\"test-banner\"}"));
  ads->ShowRewarded(nullptr);
  // Ending the video makes its unit ask for another, now with a fill of zero.
  demo->CompleteFullScreen();
  log.clear();
  Seconds(12);
  EXPECT_TRUE(Logged("HandleAdFailedToLoad event received with message: " + std::string(DemoAdNetwork::kNoFillMessage)));
  // The interstitial was not used and asks for nothing, so the single load can only be the
  // banner's.
  EXPECT_EQ(CountLog("HandleAdLoaded event received"), 1) << "the banner's refresh still fills";
}

TEST_F(DemoNetworkTest, RewardedVideoPaysAfterFiveSecondsThenClosesByItselfAndTheNextLoads) {
  Build(Network::Demo);
  Seconds(2);
  int paid = 0;
  ads->ShowRewarded([&] { ++paid; });
  EXPECT_EQ(demo->OnScreen(), DemoAdNetwork::FullScreen::Rewarded);
  EXPECT_FALSE(Logged("HandleAdShown event received")) << "events come on a later frame";
  Frames(1);
  EXPECT_TRUE(Logged("HandleAdShown event received"));
  EXPECT_TRUE(inter->blocked);
  // The video runs for 5 s: 4.9 s is just short of the reward and the next 0.2 s crosses it.
  Seconds(4.9);
  EXPECT_EQ(paid, 0);
  Seconds(0.2);
  EXPECT_EQ(paid, 1);
  EXPECT_TRUE(Logged("HandleRewarded event received: amount = 1, type = reward"));
  EXPECT_EQ(demo->OnScreen(), DemoAdNetwork::FullScreen::Rewarded) << "\"Reward earned\" stays a moment";
  // The earned message stays for about a second, after which the video closes without a call to
  // CloseFullScreen().
  Seconds(1.1);
  EXPECT_EQ(demo->OnScreen(), DemoAdNetwork::FullScreen::None);
  EXPECT_TRUE(Logged("HandleAdDismissed event received"));
  EXPECT_FALSE(inter->blocked);
  EXPECT_EQ(paid, 1);
  log.clear();
  // Loads take 1.5 s at most, so the replacement has answered by now.
  Seconds(1.6);
  EXPECT_TRUE(Logged("HandleAdLoaded event received")) << "the next video";
}

TEST_F(DemoNetworkTest, ClosingTheVideoEarlyForfeitsTheRewardAndCompletingPaysAtOnce) {
  Build(Network::Demo);
  Seconds(2);
  int paid = 0;
  ads->ShowRewarded([&] { ++paid; });
  // Three seconds is short of the five that the reward needs.
  Seconds(3);
  EXPECT_TRUE(demo->CloseFullScreen());
  EXPECT_EQ(paid, 0);
  EXPECT_FALSE(demo->CloseFullScreen()) << "nothing on screen any more";
  Seconds(2);
  ads->ShowRewarded([&] { ++paid; });
  EXPECT_TRUE(demo->CompleteFullScreen());
  EXPECT_EQ(paid, 1);
  // The second video was completed before a frame had passed, yet its shown event, normally raised
  // on a later frame, was not lost.
  EXPECT_EQ(CountLog("HandleAdShown event received"), 2);
}

TEST_F(DemoNetworkTest, AFullScreenAdShowsOnceAndNeverOverAnother) {
  Build(Network::Demo);
  Seconds(2);
  ASSERT_TRUE(inter->_interstitial);
  OpenTheGate();
  ads->ShowInterstitial(nullptr);
  EXPECT_EQ(demo->OnScreen(), DemoAdNetwork::FullScreen::Interstitial);
  // A rewarded video asked for meanwhile fails to show, and unblocks nothing it never blocked.
  int paid = 0;
  // A video is loaded, so there is no fall-back to the interstitial; the network itself has to
  // refuse the second ad.
  ads->ShowRewarded([&] { ++paid; });
  Frames(1);
  EXPECT_TRUE(Logged("HandleAdFailedToShow event received with message: Another ad is on screen"));
  EXPECT_EQ(demo->OnScreen(), DemoAdNetwork::FullScreen::Interstitial);
  Seconds(5.1);
  EXPECT_EQ(demo->OnScreen(), DemoAdNetwork::FullScreen::None) << "an interstitial ends with its video";
  EXPECT_EQ(paid, 0);
}

TEST_F(DemoNetworkTest, AFullScreenAdIsSingleUse) {
  DemoAdNetwork* n = Alone(5);
  RewardedAdLoaderId loader = n->CreateRewardedAdLoader();
  RewardedAdId ad;
  n->Events(loader)->OnAdLoaded.Add([&](RewardedAdId loaded) { ad = loaded; });
  n->LoadAd(loader, AdRequestConfiguration{"unit"});
  // Seconds() ticks the fixture's scene, which Alone() has replaced with the one holding this
  // network.
  Seconds(1.6);
  ASSERT_TRUE(ad);
  std::vector<std::string> events;
  RewardedAdEvents* e = n->Events(ad);
  e->OnAdDismissed.Add([&] { events.push_back("dismissed"); });
  e->OnAdFailedToShow.Add([&](const std::string& m) { events.push_back(m); });
  n->Show(ad);
  EXPECT_TRUE(n->CloseFullScreen());
  // No ad unit is here to destroy the spent ad, so the id is still alive and the second show is
  // refused for being used, not for being unknown.
  n->Show(ad);
  EXPECT_EQ(n->OnScreen(), DemoAdNetwork::FullScreen::None);
  Frames(1);
  EXPECT_EQ(events, (std::vector<std::string>{"dismissed", "The ad has already been shown"}));
}

TEST_F(DemoNetworkTest, AFailedShowEndsTheShowAndTheInterstitialActionRuns) {
  Build(Network::Demo);
  Seconds(2);
  int ran = 0;
  ads->ShowRewarded(nullptr);  // a rewarded video is up ...
  ASSERT_TRUE(demo->FailFullScreen());
  EXPECT_TRUE(Logged("HandleAdFailedToShow event received with message: The demo ad failed to show"));
  EXPECT_FALSE(inter->blocked);
  OpenTheGate();
  ads->ShowInterstitial([&] { ++ran; });
  ASSERT_TRUE(demo->ClickFullScreen());
  EXPECT_TRUE(Logged("HandleAdClicked event received"));
  // The click left the ad on screen, so there is still something to fail. Click and failure
  // together must run the action once.
  EXPECT_TRUE(demo->FailFullScreen());
  EXPECT_EQ(ran, 1);
}

}  // namespace
