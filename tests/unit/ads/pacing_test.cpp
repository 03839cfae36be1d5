// The ad pacing: the interstitial gate (first finished game, 60-s interval, rewarded video
// open), the rewarded fall-back to an interstitial, and the 6-minute level timer with its
// 3-2-1 overlay.
#include "AdsFixture.h"

#include "platform/ui/EventSystem.h"

using namespace game;

namespace {

// Checks when YandexAds lets an ad through, using a scripted network on which nothing loads or
// closes unless the test says so. A request passes the gate in InterCheck and the 60-second
// interval, then the interstitial unit's own blocked and shown flags; a refusal by the gate or the
// interval runs the caller's action at once. The level timer leads to the same request by way of
// the overlay's countdown. Waits are chosen to end just before and just after a limit, so changing
// a delay means changing them too.
class PacingTest : public adtest::AdsFixture {
 protected:
  void SetUp() override {
    AdsFixture::SetUp();
    Build();
  }
  // Shows and closes the loaded interstitial as the network would.
  void ShowAndDismiss(InterstitialId ad) {
    net->Raise(ad, &InterstitialEvents::OnAdShown);
    // Dismissal destroys the ad, so its id cannot be used after this.
    net->Raise(ad, &InterstitialEvents::OnAdDismissed);
  }
};

TEST_F(PacingTest, NoInterstitialInTheFirstGameThenOneSixtySecondsAfterItEndsAndTheFlagIsKept) {
  net->LoadInterstitial();
  // An ad is loaded and twice the interval has passed, so the missing permission alone can refuse
  // the request.
  Seconds(120);
  int ran = 0;
  ads->ShowInterstitial([&] { ++ran; });
  EXPECT_EQ(ran, 1) << "a new player's request falls through";
  EXPECT_EQ(net->Count("interstitial.show"), 0);
  EXPECT_FALSE(prefs.HasKey("AllowInters"));

  ads->OnGameEnded();
  EXPECT_TRUE(Logged("Allowed Interstitials"));
  EXPECT_EQ(prefs.GetInt("AllowInters"), 1);
  Seconds(59);
  ads->ShowInterstitial([&] { ++ran; });
  EXPECT_EQ(ran, 2) << "the interval restarted when interstitials were allowed";
  EXPECT_EQ(net->Count("interstitial.show"), 0);
  // 59 + 1.1 = 60.1 s since the game ended; the refused request in between did not restart the
  // interval.
  Seconds(1.1);
  ads->ShowInterstitial(nullptr);
  EXPECT_EQ(net->Count("interstitial.show"), 1);

  ads->OnGameEnded();
  EXPECT_EQ(CountLog("Allowed Interstitials"), 1) << "only the first call ever";

  // A later launch reads the stored flag.
  InterCheck::Forget();
  Build();
  EXPECT_TRUE(InterCheck::AllowInters());
}

TEST_F(PacingTest, RequestWithinSixtySecondsOfAShowRunsItsActionAtOnce) {
  OpenTheGate();
  InterstitialId ad = net->LoadInterstitial();
  ads->ShowInterstitial(nullptr);
  ShowAndDismiss(ad);
  // With the next ad ready, only the interval can turn the request down.
  net->LoadInterstitial();
  Seconds(30);
  int ran = 0;
  ads->ShowInterstitial([&] { ++ran; });
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(net->Count("interstitial.show"), 1);
  // 30 + 31 = 61 s after the show, so this request passes.
  Seconds(31);
  ads->ShowInterstitial([&] { ++ran; });
  EXPECT_EQ(net->Count("interstitial.show"), 2);
  EXPECT_EQ(ran, 1) << "the action waits for the ad to close";
}

TEST_F(PacingTest, AnOpenRewardedVideoBlocksInterstitialsUntilItCloses) {
  OpenTheGate();
  net->LoadInterstitial();
  RewardedAdId video = net->LoadRewarded();
  ads->ShowRewarded([] {});
  net->Raise(video, &RewardedAdEvents::OnAdShown);
  EXPECT_TRUE(inter->blocked);

  // The video's opening restarted the interval; a request passing the gate comes later.
  Seconds(61);
  log.clear();
  ads->ShowInterstitial(nullptr);
  EXPECT_TRUE(Logged("Interstitial not showed - blocked is True, shown is False"));
  EXPECT_EQ(net->Count("interstitial.show"), 0);

  net->Raise(video, &RewardedAdEvents::OnAdDismissed);
  EXPECT_FALSE(inter->blocked);
  // A failed video clears the block too.
  RewardedAdId next = net->LoadRewarded();
  ads->ShowRewarded([] {});
  net->Raise(next, &RewardedAdEvents::OnAdShown);
  // Fails after it was shown, when the block is already set; were it left set, interstitials would
  // stay blocked after the video is gone.
  net->Raise(next, &RewardedAdEvents::OnAdFailedToShow, std::string("x"));
  EXPECT_FALSE(inter->blocked);
}

TEST_F(PacingTest, RewardedRequestWithoutAVideoShowsTheInterstitialAndPaysWhenItCloses) {
  // Inside the interval and before any finished game: the stand-by ignores both tests.
  InterstitialId ad = net->LoadInterstitial();
  int paid = 0;
  ads->ShowRewarded([&] { ++paid; });
  // This line and the show that follows prove the order: the video is tried first, then the
  // stand-by.
  EXPECT_TRUE(Logged("RewardedAd is not ready yet"));
  EXPECT_EQ(net->Count("interstitial.show"), 1);
  net->Raise(ad, &InterstitialEvents::OnAdShown);
  // Payment waits for the interstitial to close, not for it to open.
  EXPECT_EQ(paid, 0);
  net->Raise(ad, &InterstitialEvents::OnAdDismissed);
  EXPECT_EQ(paid, 1);

  // An interstitial that fails to show pays as well.
  InterstitialId broken = net->LoadInterstitial();
  ads->ShowRewarded([&] { ++paid; });
  net->Raise(broken, &InterstitialEvents::OnAdFailedToShow, std::string("x"));
  EXPECT_EQ(paid, 2);
}

TEST_F(PacingTest, RewardedRequestWithNeitherAdReadyNeverPays) {
  int paid = 0;
  ads->ShowRewarded([&] { ++paid; });
  EXPECT_TRUE(Logged("RewardedAd is not ready yet"));
  EXPECT_TRUE(Logged("Interstitial is not ready yet"));
  EXPECT_EQ(paid, 0);
  // A kept action would be paid by a later, unrelated ad, so both units must have let go of it.
  EXPECT_FALSE(rewarded->afterShow);
  EXPECT_FALSE(inter->afterShow) << "the stand-by drops the action instead of keeping it";
  Frames(1);
  // One load from creation and one reload on the frame after the request.
  EXPECT_EQ(net->Count("rewarded-loader.load"), 2) << "both units reload";
  EXPECT_EQ(net->Count("interstitial-loader.load"), 2);
}

TEST_F(PacingTest, SixMinutesOfPlayCountThreeTwoOneWithTouchesBlockedThenShowTheInterstitial) {
  OpenTheGate();
  net->LoadInterstitial();
  ads->StartLevelAdCoroutine();
  platform::CanvasGroup* group = overlay->canvasGroup.Get();
  EXPECT_EQ(group->alpha, 0.f);
  EXPECT_FALSE(group->blocksRaycasts);

  // Six minutes are 360 s: 359.9 s stays just short and 0.2 s more crosses it.
  Seconds(359.9);
  EXPECT_FALSE(overlay->IsShowing());
  Seconds(0.2);
  ASSERT_TRUE(overlay->IsShowing());
  // The timer has ended and stays off during the countdown; the overlay restarts it at the end.
  EXPECT_FALSE(ads->IsLevelTimerRunning());
  EXPECT_TRUE(group->blocksRaycasts);
  EXPECT_TRUE(group->interactable);
  // The point is the middle of the 720x1280 screen.
  EXPECT_EQ(platform::EventSystem::Raycast(*scene, {360, 640}), overlay->gameObject()) << "the board takes no touch";
  EXPECT_EQ(overlayText->GetText(), "Ad break in 3");

  // The checks fall about 1.15, 2.15, 3.15 and 4.15 s after the overlay appeared, just inside each
  // step: 3, 2, 1, then the ad.
  Seconds(1.05);  // both fades done, the countdown shows 3
  EXPECT_FLOAT_EQ(group->alpha, 1.f);
  EXPECT_FLOAT_EQ(overlayText->GetAlpha(), 1.f);
  EXPECT_EQ(overlayText->GetText(), "Ad break in 3");
  Seconds(1);
  EXPECT_EQ(overlayText->GetText(), "Ad break in 2");
  Seconds(1);
  EXPECT_EQ(overlayText->GetText(), "Ad break in 1");
  EXPECT_EQ(net->Count("interstitial.show"), 0);
  Seconds(1);
  EXPECT_EQ(net->Count("interstitial.show"), 1);
  EXPECT_FALSE(overlay->IsShowing());
  EXPECT_EQ(group->alpha, 0.f);
  EXPECT_FALSE(group->blocksRaycasts);
  EXPECT_FALSE(group->interactable);
  EXPECT_FALSE(overlay->gameObject()->ActiveSelf());
  EXPECT_TRUE(ads->IsLevelTimerRunning());

  // The ad must be closed and a new one loaded, or the next offer would have nothing to show.
  ShowAndDismiss(net->lastInterstitial);
  net->LoadInterstitial();
  // The new timer started with the show a moment ago: 359 s is too early, and 2 s more makes 361.
  Seconds(359);
  EXPECT_FALSE(overlay->IsShowing());
  Seconds(2);
  EXPECT_TRUE(overlay->IsShowing()) << "the next announcement six minutes later";
}

TEST_F(PacingTest, LevelTimerWithTheGateClosedOffersNothingAndTheOverlayStillRestartsIt) {
  // Interstitials not yet allowed: the timer ends without an overlay.
  ads->StartLevelAdCoroutine();
  Seconds(361);
  EXPECT_FALSE(overlay->IsShowing());
  EXPECT_FALSE(ads->IsLevelTimerRunning());

  // The overlay finds the gate closed by the time its countdown ends: it hides and restarts.
  overlay->Show();
  // The fades and the countdown take about 4 s together.
  Seconds(4.1);
  EXPECT_FALSE(overlay->IsShowing());
  EXPECT_TRUE(ads->IsLevelTimerRunning());
  EXPECT_EQ(net->Count("interstitial.show"), 0);
}

TEST_F(PacingTest, RestartingTheGameLeavesExactlyOneLevelTimer) {
  OpenTheGate();
  Frames(1);
  // Counted after a first frame, so routines the units already run are part of the baseline and
  // only the level timer can add to it.
  const size_t before = scene->RoutineCount();
  ads->StartLevelAdCoroutine();
  ads->ShowInterstitial(nullptr);  // the restart's request
  ads->StartLevelAdCoroutine();    // the new play field's entry
  // Lets a frame pass before counting, so that replaced routines are gone.
  Frames(1);
  EXPECT_EQ(scene->RoutineCount(), before + 1);

  ads->StopLevelAdCoroutine();
  EXPECT_FALSE(ads->IsLevelTimerRunning());
}

TEST_F(PacingTest, StoppedLevelTimerOffersNothing) {
  OpenTheGate();
  ads->StartLevelAdCoroutine();
  Seconds(100);
  ads->StopLevelAdCoroutine();
  // 100 + 300 = 400 s, well past the point where a running timer would have opened the overlay.
  Seconds(300);
  EXPECT_FALSE(overlay->IsShowing());
}

TEST_F(PacingTest, AllowIntersIsCachedAndOnlyWrittenWhenItChanges) {
  EXPECT_FALSE(InterCheck::AllowInters());
  // Written behind the cache's back, so that a fresh read would be noticed.
  prefs.SetInt("AllowInters", 1);
  EXPECT_FALSE(InterCheck::AllowInters()) << "read once, then cached";
  InterCheck::SetAllowInters(false);
  EXPECT_EQ(prefs.GetInt("AllowInters"), 1) << "same as the cache: nothing stored";
  InterCheck::SetAllowInters(true);
  EXPECT_EQ(prefs.GetInt("AllowInters"), 1);
  InterCheck::SetAllowInters(false);
  EXPECT_EQ(prefs.GetInt("AllowInters"), 0);
}

}  // namespace
