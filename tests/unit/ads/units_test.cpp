// The ad unit wrappers over the scripted client: what they ask of the client, their retry and
// refresh delays, the single pending action, and the log lines that report every event.
#include "AdsFixture.h"

using namespace game;

namespace {

// Drives the three ad units through a scripted client whose loads and events happen when a test
// raises them. Requests are checked in the client's list of operations, and reactions in the log,
// the units' flags and the counts of actions run. Building the fixture already makes the banner
// and asks for the first interstitial and video, so a test either counts from that first request
// or clears the operations before the part it checks. Delays are tested a fraction of a second
// before and after they are due.
class UnitsTest : public adtest::AdsFixture {
 protected:
  void SetUp() override {
    AdsFixture::SetUp();
    Build();
  }
};

// ---- banner ------------------------------------------------------------------------------

TEST_F(UnitsTest, BannerIsRequestedAtCreationWithItsFixedSizeAndShownAtStart) {
  // at() throws if nothing was recorded, where indexing an empty vector would be undefined.
  EXPECT_EQ(net->operations.at(0), "banner.create " + std::to_string(net->lastBanner.value) +
                                       " test-banner 320x50 bottom-center");
  EXPECT_EQ(net->Count("banner.load"), 1);
  EXPECT_TRUE(Logged("Banner is requested"));
  // Creating and loading the banner does not show it; that waits for YandexAds to start on the
  // first frame.
  EXPECT_FALSE(banner->shown);
  Frames(1);  // YandexAds starts: the banner is shown
  EXPECT_TRUE(banner->shown);
  EXPECT_FALSE(banner->Show(nullptr, true)) << "a shown banner is not shown twice";
  EXPECT_EQ(YandexBanner::ReservedHeight(), 100.f);
}

TEST_F(UnitsTest, BannerIsReplacedTwelveSecondsAfterALoadAndFiveAfterAFailure) {
  Frames(1);
  BannerViewId first = net->lastBanner;
  // Leaves only the operations of the replacement to be counted.
  net->ClearOperations();
  net->Raise(first, &BannerViewEvents::OnAdLoaded);
  EXPECT_TRUE(Logged("HandleAdLoaded event received"));
  Seconds(11.9);
  EXPECT_EQ(net->Count("banner.create"), 0);
  Seconds(0.2);
  ASSERT_EQ(net->Count("banner.create"), 1);
  // The old banner is hidden before the new one is made, and then destroyed, so the two are not on
  // screen together.
  EXPECT_EQ(net->operations.front(), "banner.hide " + std::to_string(first.value));
  EXPECT_FALSE(net->IsAlive(first));
  BannerViewId second = net->lastBanner;
  EXPECT_EQ(net->Count("banner.show " + std::to_string(second.value)), 1);

  // A failure cancels every pending reload: the 12-s refresh of a load just before it is gone.
  net->Raise(second, &BannerViewEvents::OnAdLoaded);
  // The load's refresh is now due in 11 s and the failure's retry, raised next, in 5 s.
  Seconds(1);
  net->Raise(second, &BannerViewEvents::OnAdFailedToLoad, std::string("no fill"));
  EXPECT_TRUE(Logged("HandleAdFailedToLoad event received with message: no fill"));
  net->ClearOperations();
  Seconds(4.9);
  EXPECT_EQ(net->Count("banner.create"), 0);
  Seconds(0.2);
  EXPECT_EQ(net->Count("banner.create"), 1);
  // Takes the time to about 17 s after the failure, past the 11 s at which the old refresh would
  // have run. The newest banner raised no load event, so it has no refresh of its own.
  Seconds(12);
  EXPECT_EQ(net->Count("banner.create"), 1) << "the cancelled refresh must not run";
}

TEST_F(UnitsTest, EveryBannerEventIsLoggedAndAnImpressionWithoutDataSaysNull) {
  BannerViewId b = net->lastBanner;
  net->Raise(b, &BannerViewEvents::OnReturnedToApplication);
  net->Raise(b, &BannerViewEvents::OnLeftApplication);
  net->Raise(b, &BannerViewEvents::OnAdClicked);
  net->Raise(b, &BannerViewEvents::OnImpression, ImpressionData{});
  net->Raise(b, &BannerViewEvents::OnImpression, ImpressionData("{\"x\":1}"));
  EXPECT_TRUE(Logged("HandleReturnedToApplication event received"));
  EXPECT_TRUE(Logged("HandleLeftApplication event received"));
  EXPECT_TRUE(Logged("HandleAdClicked event received"));
  EXPECT_TRUE(Logged("HandleImpression event received with data: null"));
  EXPECT_TRUE(Logged("HandleImpression event received with data: {\"x\":1}"));

  InterstitialId i = net->LoadInterstitial();
  RewardedAdId r = net->LoadRewarded();
  // Forgets what the two loads logged, so the count covers just the impressions raised below.
  log.clear();
  net->Raise(i, &InterstitialEvents::OnAdImpression, ImpressionData{});
  net->Raise(r, &RewardedAdEvents::OnAdImpression, ImpressionData{});
  EXPECT_EQ(CountLog("HandleImpression event received with data: null"), 2);
}

// ---- interstitial ------------------------------------------------------------------------

TEST_F(UnitsTest, InterstitialLoadsWithItsIdAndRetriesTenSecondsAfterAFailure) {
  EXPECT_EQ(net->Count("interstitial-loader.create"), 1);
  // The full text ties the request to this loader's id and to the unit's own ad id.
  EXPECT_EQ(net->Count("interstitial-loader.load " + std::to_string(net->lastInterstitialLoader.value) +
                       " test-interstitial"),
            1);
  EXPECT_TRUE(Logged("Interstitial is requested"));
  net->Raise(net->lastInterstitialLoader, &InterstitialAdLoaderEvents::OnAdFailedToLoad, std::string("timeout"));
  EXPECT_TRUE(Logged("HandleAdFailedToLoad event received with message: timeout"));
  // The retry is due 10 s after the failure; 9.9 s is just too early and 0.2 s more passes it.
  Seconds(9.9);
  EXPECT_EQ(net->Count("interstitial-loader.load"), 1);
  Seconds(0.2);
  EXPECT_EQ(net->Count("interstitial-loader.load"), 2);
}

TEST_F(UnitsTest, SecondRequestWhileTheFirstIsOpeningIsRefusedAndItsActionRunsWhenTheAdCloses) {
  InterstitialId ad = net->LoadInterstitial();
  EXPECT_TRUE(Logged("HandleAdLoaded event received"));
  int first = 0, second = 0;
  EXPECT_TRUE(inter->Show([&] { ++first; }, true));
  EXPECT_EQ(net->Count("interstitial.show"), 1);
  // shown is set by Show() itself, before the client reports OnAdShown, so a second request in
  // that gap is refused. Its action is still stored, over the first one.
  EXPECT_FALSE(inter->Show([&] { ++second; }, true));
  EXPECT_TRUE(Logged("Interstitial not showed - blocked is False, shown is True"));
  EXPECT_EQ(net->Count("interstitial.show"), 1);

  net->Raise(ad, &InterstitialEvents::OnAdShown);
  EXPECT_TRUE(Logged("HandleAdShown event received"));
  net->Raise(ad, &InterstitialEvents::OnAdDismissed);
  EXPECT_TRUE(Logged("HandleAdDismissed event received"));
  EXPECT_EQ(first, 0) << "the second request replaced the pending action";
  EXPECT_EQ(second, 1);
  EXPECT_FALSE(inter->shown);
  EXPECT_FALSE(net->IsAlive(ad)) << "a dismissed ad is destroyed";
  // One load from creation and one from the dismissal, with no frame in between.
  EXPECT_EQ(net->Count("interstitial-loader.load"), 2) << "and the next one loads at once";
}

TEST_F(UnitsTest, InterstitialWithNothingLoadedRunsOrDropsTheActionAndReloadsNextFrame) {
  // The second argument decides what happens to the action when there is no ad: true runs it at
  // once, false drops it. Either way nothing is kept for later.
  for (bool useAction : {true, false}) {
    SCOPED_TRACE(useAction);
    net->ClearOperations();
    log.clear();
    int ran = 0;
    EXPECT_FALSE(inter->Show([&] { ++ran; }, useAction));
    EXPECT_TRUE(Logged("Interstitial is not ready yet"));
    EXPECT_EQ(ran, useAction ? 1 : 0);
    EXPECT_FALSE(inter->afterShow);
    // The reload waits for the next frame, so a caller does not get load events while it is still
    // inside Show().
    EXPECT_EQ(net->Count("interstitial-loader.load"), 0) << "never inside the call";
    Frames(1);
    EXPECT_EQ(net->Count("interstitial-loader.load"), 1);
  }
}

TEST_F(UnitsTest, ClickClearsShownAndAFailedShowRunsTheActionAndLoadsTheNextAd) {
  InterstitialId ad = net->LoadInterstitial();
  int ran = 0;
  inter->Show([&] { ++ran; }, true);
  net->Raise(ad, &InterstitialEvents::OnAdClicked);
  EXPECT_TRUE(Logged("HandleAdClicked event received"));
  // The click clears the flag while the ad is still open. The failure that follows must
  // nevertheless run the pending action and replace the ad.
  EXPECT_FALSE(inter->shown);
  net->ClearOperations();
  net->Raise(ad, &InterstitialEvents::OnAdFailedToShow, std::string("broken"));
  EXPECT_TRUE(Logged("HandleAdFailedToShow event received with message: broken"));
  EXPECT_EQ(ran, 1);
  EXPECT_FALSE(net->IsAlive(ad)) << "a spent ad is never offered again";
  EXPECT_EQ(net->Count("interstitial-loader.load"), 1);
}

// ---- rewarded ----------------------------------------------------------------------------

TEST_F(UnitsTest, RewardRunsTheActionOnceAndClosingBeforeTheRewardRunsNothing) {
  RewardedAdId video = net->LoadRewarded();
  int paid = 0;
  ASSERT_TRUE(rewarded->Show([&] { ++paid; }, true));
  net->Raise(video, &RewardedAdEvents::OnAdShown);
  // The amount and type are only logged; the action runs once, whatever the reward says.
  net->Raise(video, &RewardedAdEvents::OnRewarded, Reward{5, "coins"});
  EXPECT_TRUE(Logged("HandleRewarded event received: amount = 5, type = coins"));
  EXPECT_EQ(paid, 1);
  net->Raise(video, &RewardedAdEvents::OnAdDismissed);
  EXPECT_EQ(paid, 1) << "dismissal never pays";
  EXPECT_FALSE(net->IsAlive(video));
  EXPECT_TRUE(Logged("Rewarded Ad is requested"));

  // Closed early: nothing; the next Show clears the stale action.
  RewardedAdId early = net->LoadRewarded();
  // Adding 100 makes a wrongly run action easy to tell apart: paid would be 101, not 1.
  ASSERT_TRUE(rewarded->Show([&] { paid += 100; }, true));
  net->Raise(early, &RewardedAdEvents::OnAdShown);
  net->Raise(early, &RewardedAdEvents::OnAdDismissed);
  EXPECT_EQ(paid, 1);
  // No video is loaded now, so this returns false, but it replaces the action left over from the
  // video that was closed early.
  EXPECT_FALSE(rewarded->Show(nullptr, true));
  EXPECT_TRUE(Logged("RewardedAd is not ready yet"));
  EXPECT_FALSE(rewarded->afterShow);
}

TEST_F(UnitsTest, RewardedFailuresRaiseOnFailedNeverPayAndRetry) {
  int failed = 0, paid = 0;
  // The same event reports both kinds of failure, a load that fails and a video that cannot be
  // shown, hence the count of 2 at the end.
  rewarded->onFailed.Add([&] { ++failed; });
  net->Raise(net->lastRewardedLoader, &RewardedAdLoaderEvents::OnAdFailedToLoad, std::string("no fill"));
  EXPECT_EQ(failed, 1);
  net->ClearOperations();
  // Just past the 10 s retry delay.
  Seconds(10.1);
  EXPECT_EQ(net->Count("rewarded-loader.load"), 1);

  RewardedAdId video = net->LoadRewarded();
  rewarded->Show([&] { ++paid; }, true);
  net->ClearOperations();
  net->Raise(video, &RewardedAdEvents::OnAdFailedToShow, std::string("gone"));
  EXPECT_TRUE(Logged("HandleAdFailedToShow event received with message: gone"));
  EXPECT_EQ(failed, 2);
  EXPECT_EQ(paid, 0);
  // The replacement is asked for inside the failure event, without the delay that follows a failed
  // load.
  EXPECT_EQ(net->Count("rewarded-loader.load"), 1) << "a spent video is replaced";
}

TEST_F(UnitsTest, RewardedWithNothingLoadedReloadsAtTheNextFrameAndCancelsTheTenSecondRetry) {
  // Schedules a retry in 10 s, which the request below has to cancel.
  net->Raise(net->lastRewardedLoader, &RewardedAdLoaderEvents::OnAdFailedToLoad, std::string("no fill"));
  net->ClearOperations();
  EXPECT_FALSE(rewarded->Show([] {}, true));
  Frames(1);
  EXPECT_EQ(net->Count("rewarded-loader.load"), 1);
  // Passes the moment when the old retry was due; a second load here would mean that two requests
  // were running for one unit.
  Seconds(11);
  EXPECT_EQ(net->Count("rewarded-loader.load"), 1) << "the failure's retry was cancelled";
}

// ---- ownership ---------------------------------------------------------------------------

TEST_F(UnitsTest, DestroyedUnitsReleaseEveryClientObjectSoNoEventReachesThem) {
  // The ids are kept so that the client can be asked about the objects after their units are gone.
  InterstitialId i = net->LoadInterstitial();
  RewardedAdId r = net->LoadRewarded();
  BannerViewId b = net->lastBanner;
  InterstitialAdLoaderId loader = net->lastInterstitialLoader;
  scene->Destroy(ads->gameObject());
  // The destruction is checked after a frame, which gives the scene time to carry it out.
  Frames(1);
  EXPECT_EQ(net->LiveBannerCount(), 0u);
  EXPECT_EQ(net->LiveInterstitialCount(), 0u);
  EXPECT_EQ(net->LiveRewardedCount(), 0u);
  EXPECT_FALSE(net->IsAlive(loader));
  // Raise() returns false for an object that is no longer alive, so a late event cannot call a
  // handler of a destroyed unit.
  EXPECT_FALSE(net->Raise(i, &InterstitialEvents::OnAdDismissed));
  EXPECT_FALSE(net->Raise(r, &RewardedAdEvents::OnRewarded, Reward{}));
  EXPECT_FALSE(net->Raise(b, &BannerViewEvents::OnAdLoaded));
  // Without a banner no strip is held free for it, so the height goes back to zero.
  EXPECT_EQ(YandexBanner::ReservedHeight(), 0.f);
}

}  // namespace
