// The attempt counter and the ad manager's permissions and readiness clocks.
#include "AdsFixture.h"

#include "ads/AdManager.h"
#include "economy/AttemptsCounter.h"

using namespace game;

namespace {

// Tests AttemptsCounter and AdManager together, since each new attempt count drives the manager's
// permissions. Both keep their state in the fixture's prefs, so building the scene a second time
// over the same prefs stands for a later launch. The readiness clock is moved in two ways: by
// frames, or by a fake wall clock in AdManager::unixNow for time spent in the background.
class ManagerTest : public adtest::AdsFixture {
 protected:
  void BuildManager() {
    // Drops any earlier scene first; counter and manager are then pointed at the new components.
    scene.reset();
    scene = std::make_unique<platform::Scene>(&services);
    scene->Construct([&]() -> platform::GameObject* {
      platform::GameObject* root = scene->CreateObject("Controllers");
      counter = scene->CreateObject("AttemptsCounter", root)->AddComponent<AttemptsCounter>();
      manager = scene->CreateObject("AdManager", root)->AddComponent<AdManager>();
      return root;
    });
    Frames(1);
  }
  void TearDown() override {
    // The clock is static and a test's lambda refers to a local variable, so it must be cleared
    // before anything can call it after that test.
    AdManager::unixNow = nullptr;
    AdsFixture::TearDown();
  }
  AttemptsCounter* counter = nullptr;
  AdManager* manager = nullptr;
};

TEST_F(ManagerTest, AttemptsCountOnTopOfTheStoredTotalAndAnnounceEachNewCount) {
  // Stored before the counter exists, so the counter has a total to start from.
  prefs.SetInt("attempts", 4);
  scene = std::make_unique<platform::Scene>(&services);
  scene->Construct([&]() -> platform::GameObject* {
    counter = scene->CreateObject("AttemptsCounter")->AddComponent<AttemptsCounter>();
    return counter->gameObject();
  });
  // Before the counter's first frame: still counted on top of the stored 4.
  std::vector<int> seen;
  auto id = AttemptsCounter::OnAttemptsChanged.Add([&](int n) { seen.push_back(n); });
  counter->AddAttempt();
  Frames(1);
  counter->AddAttempt();
  // The event is static and would outlive this test, while the handler writes to a local vector.
  AttemptsCounter::OnAttemptsChanged.Remove(id);
  EXPECT_EQ(seen, (std::vector<int>{5, 6}));
  EXPECT_EQ(counter->GetCount(), 6);
  EXPECT_EQ(prefs.GetInt("attempts"), 6);
  // Other code reaches the counter through this interface, which must report the same count.
  IAttempts* port = Port<IAttempts>();
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(port->GetCount(), 6);
}

TEST_F(ManagerTest, FirstAttemptAllowsTheBannerSecondInterstitialsAndBothAreStored) {
  BuildManager();
  EXPECT_FALSE(manager->isBannerAllowed);
  counter->AddAttempt();
  EXPECT_TRUE(manager->isBannerAllowed);
  EXPECT_FALSE(manager->isInterAllowed);
  EXPECT_EQ(prefs.GetInt("isBannerAllowed"), 1);
  counter->AddAttempt();
  EXPECT_TRUE(manager->isInterAllowed);
  EXPECT_EQ(prefs.GetInt("isInterAllowed"), 1);
  counter->AddAttempt();
  EXPECT_EQ(prefs.GetInt("isInterAllowed"), 1);

  BuildManager();  // a later launch reads both back
  EXPECT_TRUE(manager->isBannerAllowed);
  EXPECT_TRUE(manager->isInterAllowed);
  EXPECT_FALSE(manager->isNoAds);
}

TEST_F(ManagerTest, InterLoadIsTriggeredOnlyWhenAllowedReadyAndNotRemovedThenWaitsSixtySeconds) {
  BuildManager();
  manager->TriggerInterLoad();
  EXPECT_FALSE(Logged("trigger inter load")) << "not allowed yet";
  // Sets the permission directly, without attempts, so that one condition is tested at a time.
  manager->isInterAllowed = true;
  manager->isNoAds = true;
  manager->TriggerInterLoad();
  EXPECT_FALSE(Logged("trigger inter load")) << "ads removed";
  manager->isNoAds = false;
  // The clock is ready from the start: the first permitted trigger does not have to wait, and
  // using it starts the 60 s.
  manager->TriggerInterLoad();
  EXPECT_EQ(CountLog("trigger inter load"), 1);
  EXPECT_FALSE(manager->_isInterReady);
  manager->TriggerInterLoad();
  EXPECT_EQ(CountLog("trigger inter load"), 1) << "the clock is not ready";
  Seconds(59.9);
  EXPECT_FALSE(manager->_isInterReady);
  Seconds(0.2);
  EXPECT_TRUE(manager->_isInterReady);
}

TEST_F(ManagerTest, TimeInTheBackgroundCountsTowardsReadiness) {
  long long now = 1'700'000'000;
  // Captures now by reference, so adding to the variable moves the manager's clock.
  AdManager::unixNow = [&] { return now; };
  BuildManager();
  manager->isInterAllowed = true;
  // Uses up the initial readiness, so the time away is counted from zero.
  manager->TriggerInterLoad();
  log.clear();

  manager->OnApplicationPause(true);
  EXPECT_EQ(prefs.GetString("pausedTime"), "1700000000");
  now += 30;
  manager->OnApplicationPause(false);
  EXPECT_FALSE(manager->_isInterReady);
  // Pausing again stores a new start time, so the first 30 s are not counted twice.
  manager->OnApplicationPause(true);
  // 30 + 40 = 70 s, past the 60 that are needed, though neither absence is long enough by itself.
  now += 40;
  manager->OnApplicationPause(false);
  EXPECT_TRUE(Logged("trigger inter load")) << "30 s + 40 s away: ready, and the load is triggered at once";

  // A stored value that is not a number counts from 0 (and says so).
  prefs.SetString("pausedTime", "garbage");
  manager->OnApplicationPause(false);
  EXPECT_TRUE(Logged("Stored pausedTime is not a number: \"garbage\"; counting from 0"));
}

TEST_F(ManagerTest, RewardRunsTheKeptCallbackAndRestartsTheClock) {
  BuildManager();
  int paid = 0;
  // The callback is only kept here; it runs when OnRewarded() reports the reward.
  manager->TriggerLoadRewardAd([&] { ++paid; });
  EXPECT_TRUE(Logged("trigger load reward"));
  manager->OnRewarded();
  EXPECT_EQ(paid, 1);
  EXPECT_FALSE(manager->_isInterReady);
  EXPECT_EQ(manager->_interAdTimer, 0.f);
}

}  // namespace
