// The analytics and cloud-start services of the desktop: events appended as JSON lines (an
// unwritable file is reported once and changes nothing else), and a background start that
// completes on the main thread with one log line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/services/DeviceServices.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Runs the event writer and the cloud start against a real temporary folder and a captured log.
// The fixture gives a test its own folder and a log hook that copies lines into a vector, where
// Count finds how often a message appeared. The cloud tests build a real engine without rendering,
// because the completion is delivered while Engine::Frame runs.
class ServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep parallel runs of the suite out of one another's
    // folders.
    dir = fs::temp_directory_path() / ("bp-services-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    Log::SetEchoToStderr(false);
    // The hook captures this, so TearDown has to put the previous one back before the fixture and
    // its vector are destroyed.
    hook = Log::SetHook([this](LogLevel level, std::string_view text) { lines.push_back({level, std::string(text)}); });
  }
  void TearDown() override {
    Log::SetHook(hook);
    Log::SetEchoToStderr(true);
    fs::remove_all(dir);
  }
  size_t Count(LogLevel level, const std::string& part) const {
    size_t n = 0;
    for (auto& [l, t] : lines) n += (l == level && t.find(part) != std::string::npos);
    return n;
  }
  fs::path dir;
  std::vector<std::pair<LogLevel, std::string>> lines;
  Log::Hook hook;
};

TEST_F(ServicesTest, AnalyticsAppendsOneJsonLinePerEvent) {
  const fs::path file = dir / "analytics.jsonl";
  {
    JsonLinesAnalytics a(file.string());
    a.Report("time_1");
  }
  JsonLinesAnalytics again(file.string());  // a later run appends
  again.Report("attempts_10");
  std::ifstream in(file);
  std::vector<std::string> got;
  for (std::string line; std::getline(in, line);) got.push_back(line);
  ASSERT_EQ(got.size(), 2u);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test; the
  // time value varies and is left unchecked.
  EXPECT_EQ(got[0].rfind("{\"event\":\"time_1\",\"time\":", 0), 0u) << got[0];
  EXPECT_EQ(got[1].rfind("{\"event\":\"attempts_10\",\"time\":", 0), 0u) << got[1];
  EXPECT_EQ(again.reported, std::vector<std::string>{"attempts_10"});
}

TEST_F(ServicesTest, AnUnwritableAnalyticsFileIsReportedOnceAndTheEventsStillCount) {
  // The subfolder is not created, so the file cannot be opened for appending.
  JsonLinesAnalytics a((dir / "missing-folder" / "analytics.jsonl").string());
  a.Report("time_1");
  a.Report("time_3");
  EXPECT_EQ(Count(LogLevel::Error, "Analytics: cannot append"), 1u);
  EXPECT_EQ(a.reported, (std::vector<std::string>{"time_1", "time_3"}));
}

TEST_F(ServicesTest, TheDesktopCloudStartCompletesOnTheMainThreadWithOneLine) {
  EngineConfig c;
  c.backend.render = RenderBackend::None;
  c.inMemoryStore = true;
  c.dataDir = dir.string();
  Engine engine(c);
  ASSERT_TRUE(engine.Init());
  std::unique_ptr<CloudServices> cloud = MakeCloudServices(&engine, false);
  const std::thread::id main = std::this_thread::get_id();
  int calls = 0;
  bool ok = false, onMain = false;
  cloud->Initialise("production", [&](bool result) {
    ++calls;
    ok = result;
    onMain = std::this_thread::get_id() == main;
  });
  // Frames are pumped until the completion arrives. The limit of 600 rounds makes a lost
  // completion fail the test instead of hanging it.
  for (int i = 0; i < 600 && calls == 0; ++i) {
    engine.Frame();
    if (calls == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(onMain);
  EXPECT_EQ(Count(LogLevel::Info, "Cloud services: started offline (environment production)"), 1u);
}

TEST_F(ServicesTest, AnEngineGoingAwayWaitsForABackgroundStartStillRunning) {
  EngineConfig c;
  c.backend.render = RenderBackend::None;
  c.inMemoryStore = true;
  c.dataDir = dir.string();
  c.recordDevices = false;  // the engine's own background start
  // Twenty rounds let the engine's destruction meet the start at different moments. Apart from
  // Init nothing is compared: a round passes by ending without a crash or a hang.
  for (int i = 0; i < 20; ++i) {
    Engine engine(c);
    ASSERT_TRUE(engine.Init());
    engine.GetServices().cloud->Initialise("production", [](bool) {});
  }  // no frame ever runs the posted completion: it goes with the engine
}

}  // namespace
