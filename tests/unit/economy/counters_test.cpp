// Play time and its points, attempts, the milestone reports, the rating schedule and the
// cloud start, on a bare scene with an in-memory store and recording services.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "economy/AnalyticsEventManager.h"
#include "economy/AttemptsCounter.h"
#include "economy/InitCloudServices.h"
#include "economy/RateManager.h"
#include "economy/TimeManager.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "platform/services/DeviceServices.h"
#include "platform/services/StandaloneServices.h"
#include "save/Count.h"

using namespace platform;
using game::AnalyticsEventManager;
using game::AttemptsCounter;
using game::RateManager;
using game::TimeManager;
using Names = std::vector<std::string>;

namespace {

// A fresh in-memory store, recording services and error list serve each test. A test writes its
// stored keys first, then calls Build, because the components read those keys as they wake or in
// their first frame. The component pointers are plain views into the scene and go stale when it is
// reset or rebuilt.
class CountersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prefs.Open(":memory:");
    services.prefs = &prefs;
    services.analytics = &analytics;
    services.cloud = &cloud;
    // Several tests store damaged values on purpose, so error lines are collected in `errors` and
    // not echoed.
    Log::SetEchoToStderr(false);
    // SetHook hands back the earlier hook, which TearDown puts back. The lambda captures this
    // fixture, so it must not stay installed after the test.
    hook = Log::SetHook([this](LogLevel level, std::string_view text) {
      if (level == LogLevel::Error) errors.emplace_back(text);
    });
  }
  void TearDown() override {
    // The scene goes first, while the services it points to and the log hook are still in place.
    scene.reset();
    Log::SetHook(hook);
    Log::SetEchoToStderr(true);
  }
  // The counters as the first scene holds them; the stored keys are read as they wake.
  void Build() {
    // On a second Build the new scene is constructed before the assignment destroys the old one. A
    // test that needs the old one gone earlier resets it itself.
    scene = std::make_unique<Scene>(&services);
    scene->Construct([&]() -> GameObject* {
      GameObject* c = scene->CreateObject("Counters");
      time = c->AddComponent<TimeManager>();
      attempts = c->AddComponent<AttemptsCounter>();
      rate = c->AddComponent<RateManager>();
      reporter = c->AddComponent<AnalyticsEventManager>();
      c->AddComponent<game::InitCloudServices>();
      return c;
    });
  }
  void Tick(double seconds) { scene->Tick(seconds); }
  // Ticks of 1/60 s for `seconds`; the points raised meanwhile.
  std::vector<int> Play(double seconds) {
    std::vector<int> seen;
    auto id = TimeManager::OnTimePointReached.Add([&](int p) { seen.push_back(p); });
    // Adding 0.5 before the cast rounds to the nearest tick, so a product just under a whole
    // number loses none: 0.5 s gives 30 ticks, 1 s gives 60.
    for (int i = 0, n = static_cast<int>(seconds * 60 + 0.5); i < n; ++i) Tick(1.0 / 60);
    // The handler holds a reference to the local `seen`, so it has to be removed before returning.
    TimeManager::OnTimePointReached.Remove(id);
    return seen;
  }

  PreferenceStore prefs;
  RecordingAnalytics analytics;
  ImmediateCloud cloud;
  StandaloneServices standalone;  // every other service
  // Initialised from `standalone`, so it must be declared after it. SetUp then swaps in the store,
  // analytics and cloud above.
  Services services = standalone.Get();
  std::unique_ptr<Scene> scene;
  TimeManager* time = nullptr;
  AttemptsCounter* attempts = nullptr;
  RateManager* rate = nullptr;
  AnalyticsEventManager* reporter = nullptr;
  Names errors;
  Log::Hook hook;
};

TEST_F(CountersTest, CrossingAPointRaisesItOnceAndAddsASecond) {
  prefs.SetInt("timeInApp", 899);
  Build();
  Tick(0.5);  // the stored 899 is read, then the first half second
  EXPECT_DOUBLE_EQ(time->secInApp, 899.5);
  std::vector<int> seen = Play(0.5);
  EXPECT_EQ(seen, std::vector<int>{900});
  EXPECT_GT(time->secInApp, 901.0);
  // Half a second takes 899.5 to 900 and the point adds one more, giving about 901. The margin of
  // 0.02 is a little over one tick of 1/60 s.
  EXPECT_LT(time->secInApp, 901.02);
  EXPECT_TRUE(Play(3).empty());  // the rest of second 900 (skipped) and the next ones

  // The later points follow in order; each fires once and adds its second.
  const std::vector<int> later{3600, 5400, 10800, 21600};
  for (int point : later) {
    time->secInApp = point - 0.5;
    // Half a second reaches the point, the point adds one, and the other half second follows:
    // point - 0.5 + 1 + 1 = point + 1.5.
    EXPECT_EQ(Play(1), std::vector<int>{point}) << point;
    EXPECT_NEAR(time->secInApp, point + 1.5, 0.02) << point;
  }
  time->secInApp = 43199.5;  // no point beyond six hours
  EXPECT_TRUE(Play(1).empty());
}

// Points already behind the stored total are not caught up: play runs from 901 to about 906
// without raising 900.
TEST_F(CountersTest, AStoredTotalBeyondAPointNeverRaisesIt) {
  prefs.SetInt("timeInApp", 901);
  Build();
  EXPECT_TRUE(Play(5).empty());
}

TEST_F(CountersTest, StoredTimeThatIsMissingOddOrDamagedCountsFromZero) {
  struct Case {
    const char* what;
    std::function<void(PreferenceStore&)> store;
    double expected;
    size_t errorLines;
  };
  // A value that is no number counts as zero silently, while a number out of range also logs one
  // error. Nine years of 365 days is 283,824,000 seconds and is kept; 400,000,000 is over twelve
  // years and is dropped.
  const std::vector<Case> cases = {
      {"missing", [](PreferenceStore&) {}, 0, 0},
      {"not a number", [](PreferenceStore& p) { p.SetString("timeInApp", "lots"); }, 0, 0},
      {"negative", [](PreferenceStore& p) { p.SetInt("timeInApp", -40); }, 0, 1},
      {"above ten years", [](PreferenceStore& p) { p.SetInt("timeInApp", 400'000'000); }, 0, 1},
      {"nine years", [](PreferenceStore& p) { p.SetInt("timeInApp", 283'824'000); }, 283'824'000, 0},
  };
  for (const Case& c : cases) {
    prefs.DeleteAll();
    errors.clear();
    c.store(prefs);
    Build();
    // A frame of zero length makes the manager read the stored total without adding play time.
    Tick(0);
    EXPECT_DOUBLE_EQ(time->secInApp, c.expected) << c.what;
    EXPECT_EQ(errors.size(), c.errorLines) << c.what;
  }
}

TEST_F(CountersTest, QuitWritesTheWholeSecondsAndTheRatingStateOnlyThen) {
  prefs.SetInt("timeInApp", 899);
  Build();
  Play(2);
  EXPECT_EQ(prefs.GetInt("timeInApp"), 899);  // not written while playing
  EXPECT_FALSE(prefs.HasKey("currRateInterval"));
  EXPECT_FALSE(prefs.HasKey("isRateScreenReady"));
  scene->SendApplicationQuit();
  EXPECT_EQ(prefs.GetInt("timeInApp"), 902);  // 899 + 2 s + the point's second
  // Crossing 900 during play moved the rating interval from 900 to 3600 and made the prompt due.
  // The rated key stays absent because the second prompt has not come.
  EXPECT_EQ(prefs.GetInt("currRateInterval"), 3600);
  EXPECT_EQ(prefs.GetInt("isRateScreenReady"), 1);
  EXPECT_FALSE(prefs.HasKey("isRated"));
}

// The total is read in the first frame, so a quit before it must not overwrite 1234 with a count
// that was never loaded.
TEST_F(CountersTest, AQuitBeforeTheFirstFrameKeepsTheStoredTotal) {
  prefs.SetInt("timeInApp", 1234);
  Build();
  scene->SendApplicationQuit();
  EXPECT_EQ(prefs.GetInt("timeInApp"), 1234);
}

TEST_F(CountersTest, MilestoneEventsAtTheirCountsAndPointsOnly) {
  Build();
  Tick(0);
  for (int i = 1; i <= 101; ++i) attempts->AddAttempt();
  EXPECT_EQ(analytics.events, (Names{"attempts_10", "attempts_20", "attempts_50", "attempts_100"}));
  EXPECT_EQ(prefs.GetInt("attempts"), 101);
  analytics.events.clear();
  // Raised directly, without running the clock. Only 3600, 10800 and 21600 have an event; 900,
  // 5400 and 1000 pass without one.
  for (int point : {900, 3600, 5400, 10800, 21600, 1000}) TimeManager::OnTimePointReached.Raise(point);
  EXPECT_EQ(analytics.events, (Names{"time_1", "time_3", "time_6"}));

  // A disabled reporter hears nothing.
  analytics.events.clear();
  reporter->SetEnabled(false);
  TimeManager::OnTimePointReached.Raise(3600);
  EXPECT_TRUE(analytics.events.empty());
}

TEST_F(CountersTest, SumsOnStoredCountsSaturateWithinTheirBounds) {
  constexpr int kMax = save::kMaxCount;
  struct Case {
    int a, b, sum;
  } sums[] = {{0, 1, 1},           {kMax - 1, 1, kMax}, {kMax, 1, kMax},       {INT32_MAX, INT32_MAX, kMax},
              {0, -1, 0},          {INT32_MIN, 1, 0},   {INT32_MIN, INT32_MIN, 0}, {5, -3, 2}};
  // Without explicit bounds the sum is held between 0 and kMax: INT32_MIN + 1 gives 0, and kMax +
  // 1 stays kMax.
  for (const Case& k : sums) EXPECT_EQ(save::SaturatingAdd(k.a, k.b), k.sum) << k.a << " + " << k.b;
  EXPECT_EQ(save::SaturatingAdd(INT32_MIN, INT32_MIN, -kMax, kMax), -kMax);
  EXPECT_EQ(save::Bounded(INT64_MAX), kMax);
  // Games started: a stored count at the 32-bit limit is read at the bound and stays there.
  for (int stored : {INT32_MAX, INT32_MIN}) {
    scene.reset();
    prefs.SetInt("attempts", stored);
    Build();
    attempts->AddAttempt();
    // INT32_MIN is read as 0, so one attempt makes it 1; INT32_MAX is read as kMax and the attempt
    // adds nothing.
    EXPECT_EQ(prefs.GetInt("attempts"), stored > 0 ? kMax : 1) << stored;
    EXPECT_EQ(attempts->GetCount(), stored > 0 ? kMax : 1) << stored;
  }
}

// The count resumes from the store, so a milestone can fall on the first game of a session: 9 + 1
// = 10.
TEST_F(CountersTest, TheTenthGameReportsOnceTheEleventhNothing) {
  prefs.SetInt("attempts", 9);
  Build();
  attempts->AddAttempt();
  EXPECT_EQ(analytics.events, Names{"attempts_10"});
  attempts->AddAttempt();
  EXPECT_EQ(analytics.events, Names{"attempts_10"});
}

TEST_F(CountersTest, ThePromptIsDueAt900AndAgainAt3600ThenNever) {
  Build();
  Tick(0);
  EXPECT_TRUE(rate->isTrackingTime);
  EXPECT_EQ(rate->currRequriedInterval, 900);
  rate->HandleTimePoint(900);
  EXPECT_TRUE(rate->isRateScreenReady);
  EXPECT_EQ(rate->currRequriedInterval, 3600);
  EXPECT_TRUE(rate->isTrackingTime);
  // Clearing the flag by hand stands for showing the prompt, so the next check proves that 3600
  // sets it anew.
  rate->isRateScreenReady = false;  // shown
  rate->HandleTimePoint(3600);
  EXPECT_TRUE(rate->isRateScreenReady);
  EXPECT_FALSE(rate->isTrackingTime);
  EXPECT_EQ(prefs.GetInt("isRated"), 1);  // at once, not at quit
  rate->isRateScreenReady = false;
  for (int point : {5400, 10800, 21600}) rate->HandleTimePoint(point);
  EXPECT_FALSE(rate->isRateScreenReady);
}

TEST_F(CountersTest, TheScheduleResumesFromTheStoredKeys) {
  struct Case {
    const char* what;
    int interval, rated, ready;  // -1: not stored
    int point;
    bool dueAfter;
  };
  // A point at or beyond the interval makes the prompt due, not just an exact match: with nothing
  // stored the interval is 900, and 5400 triggers it. In the last case 900 is below 3600, so the
  // flag can only come from the store.
  const std::vector<Case> cases = {
      {"fresh, before 900", -1, -1, -1, 5400, true},
      {"second interval, 3600 not reached", 3600, 0, 0, 900, false},
      {"second interval reached", 3600, 0, 0, 3600, true},
      {"rated", 3600, 1, 0, 3600, false},
      {"a due prompt survives", 3600, 0, 1, 900, true},
  };
  for (const Case& c : cases) {
    prefs.DeleteAll();
    if (c.interval >= 0) prefs.SetInt("currRateInterval", c.interval);
    if (c.rated >= 0) prefs.SetInt("isRated", c.rated);
    if (c.ready >= 0) prefs.SetInt("isRateScreenReady", c.ready);
    Build();
    rate->HandleTimePoint(c.point);
    EXPECT_EQ(rate->isRateScreenReady, c.dueAfter) << c.what;
  }
  // A damaged interval takes the default.
  prefs.DeleteAll();
  prefs.SetString("currRateInterval", "soon");
  Build();
  EXPECT_EQ(rate->currRequriedInterval, 900);
}

TEST_F(CountersTest, TheCloudStartsOnceWithTheProductionEnvironment) {
  Build();
  EXPECT_TRUE(cloud.environments.empty());  // at the first frame
  Tick(0);
  // The second frame shows that the start is not repeated.
  Tick(0);
  EXPECT_EQ(cloud.environments, Names{"production"});
  EXPECT_TRUE(game::InitCloudServices::Instance()->completed);
}

// A start that throws is caught; the game goes on.
class ThrowingCloud final : public CloudServices {
 public:
  // Throws without calling the callback, so no result is ever reported and `completed` stays
  // false.
  void Initialise(std::string_view, std::function<void(bool)>) override { throw std::runtime_error("no threads"); }
};

TEST_F(CountersTest, ACloudStartThatFailsIsIgnored) {
  ThrowingCloud failing;
  services.cloud = &failing;
  Build();
  EXPECT_NO_THROW(Tick(0));
  EXPECT_FALSE(game::InitCloudServices::Instance()->completed);
  // The caught failure leaves no line at error level.
  EXPECT_TRUE(errors.empty());
}

}  // namespace
