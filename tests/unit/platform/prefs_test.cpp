// The preference store: round trip, types, recovery from an unusable file, and durability
// when the process is killed in the middle of writing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/Log.h"
#include "platform/PreferenceStore.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("bp-prefs-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    path = (dir / "prefs.db").string();
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
  std::string path;
};

TEST_F(PrefsTest, RoundTripAcrossReopenWithTypesAndDefaults) {
  {
    PreferenceStore s;
    ASSERT_TRUE(s.Open(path));
    s.SetInt("coinBalance", 25);
    s.SetString("currentThemeName", "Theme2_Candy");
    s.SetString("GameProgressCLASSIC", "<Board>\n  <Score>10</Score>\n</Board>");
    s.SetInt("neg", -7);
    s.SetInt("gone", 1);
    s.DeleteKey("gone");
  }
  PreferenceStore s;
  ASSERT_TRUE(s.Open(path));
  EXPECT_EQ(s.GetInt("coinBalance", 15), 25);
  EXPECT_EQ(s.GetInt("neg"), -7);
  EXPECT_EQ(s.GetString("currentThemeName"), "Theme2_Candy");
  EXPECT_EQ(s.GetString("GameProgressCLASSIC"), "<Board>\n  <Score>10</Score>\n</Board>");
  EXPECT_FALSE(s.HasKey("gone"));
  EXPECT_EQ(s.GetInt("missing", 900), 900);
  // A value of the other type reads as the default.
  EXPECT_EQ(s.GetInt("currentThemeName", 3), 3);
  EXPECT_EQ(s.GetString("coinBalance", "dflt"), "dflt");
  // Keys are plain data: quotes and SQL text are stored, not executed.
  s.SetInt("x'); DROP TABLE prefs; --", 1);
  EXPECT_EQ(s.GetInt("coinBalance"), 25);
  EXPECT_EQ(s.All().size(), 5u);
}

TEST_F(PrefsTest, GarbageFileIsMovedAsideAndAFreshStoreStarts) {
  {
    std::ofstream f(path, std::ios::binary);
    f << "this is not a database, just some bytes that happen to be here......................";
  }
  std::vector<std::string> errors;
  auto old = Log::SetHook([&](LogLevel l, std::string_view t) {
    if (l == LogLevel::Error) errors.emplace_back(t);
  });
  PreferenceStore s;
  EXPECT_TRUE(s.Open(path));
  Log::SetHook(old);
  ASSERT_FALSE(errors.empty());
  ASSERT_FALSE(s.LastQuarantinedPath().empty());
  EXPECT_TRUE(fs::exists(s.LastQuarantinedPath()));  // kept, never deleted
  std::ifstream kept(s.LastQuarantinedPath());
  std::string first;
  kept >> first;
  EXPECT_EQ(first, "this");
  EXPECT_EQ(s.GetInt("coinBalance", 15), 15);
  s.SetInt("coinBalance", 3);
  EXPECT_EQ(s.GetInt("coinBalance", 15), 3);
}

// A child writes increasing values and reports each one after its write returned; the parent
// kills it at a random moment and reopens the store. The store must open cleanly and hold a
// value at least as new as the last one the child reported.
TEST_F(PrefsTest, SurvivesBeingKilledWhileWriting) {
  std::mt19937 rng(12345);
  for (int round = 0; round < 40; ++round) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(fds[0]);
      Log::SetEchoToStderr(false);
      PreferenceStore s;
      s.Open(path);
      for (std::int32_t v = s.GetInt("counter", 0) + 1;; ++v) {
        s.SetInt("counter", v);
        s.SetString("text", std::string(static_cast<size_t>(v % 200), 'a'));
        if (::write(fds[1], &v, sizeof v) != sizeof v) ::_exit(1);
      }
    }
    ::close(fds[1]);
    int reads = 1 + static_cast<int>(rng() % 300);
    std::int32_t last = -1, v = 0;
    for (int i = 0; i < reads; ++i) {
      if (::read(fds[0], &v, sizeof v) != sizeof v) break;
      last = v;
    }
    ::kill(pid, SIGKILL);
    // Drain what the child reported before it died.
    while (::read(fds[0], &v, sizeof v) == sizeof v) last = v;
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    PreferenceStore s;
    ASSERT_TRUE(s.Open(path));
    EXPECT_TRUE(s.LastQuarantinedPath().empty()) << "round " << round;
    EXPECT_GE(s.GetInt("counter", -1), last) << "round " << round;
  }
}

}  // namespace

namespace {

// A purchase writes the coins and the unlock in one batch: a kill at any moment leaves both
// written or neither, and a batch that is never ended (the process died) keeps nothing.
TEST_F(PrefsTest, ABatchIsKeptWholeOrNotAtAllWhenTheProcessIsKilled) {
  {
    PreferenceStore s;
    ASSERT_TRUE(s.Open(path));
    s.SetInt("coins", 1000);
  }
  std::mt19937 rng(7);
  for (int round = 0; round < 30; ++round) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      Log::SetEchoToStderr(false);
      PreferenceStore s;
      s.Open(path);
      for (int i = 0;; ++i) {
        s.BeginBatch();
        const int coins = s.GetInt("coins", 0);
        s.SetInt("coins", coins - 1);
        s.SetInt("bought", s.GetInt("bought", 0) + 1);
        s.EndBatch();
      }
    }
    ::usleep(1000 + rng() % 20000);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    PreferenceStore s;
    ASSERT_TRUE(s.Open(path));
    EXPECT_EQ(s.GetInt("coins", 0) + s.GetInt("bought", 0), 1000) << "round " << round;
  }
  PreferenceStore s;
  ASSERT_TRUE(s.Open(path));
  s.BeginBatch();
  s.SetInt("coins", 5);
  s.BeginBatch();  // joins the outer batch
  s.SetInt("bought", 7);
  EXPECT_TRUE(s.EndBatch());
  EXPECT_TRUE(s.EndBatch());
  EXPECT_EQ(s.GetInt("coins"), 5);
  EXPECT_EQ(s.GetInt("bought"), 7);
  s.BeginBatch();
  s.SetInt("coins", 99);
  s.Close();  // never ended: nothing of it is kept
  ASSERT_TRUE(s.Open(path));
  EXPECT_EQ(s.GetInt("coins"), 5);
}

}  // namespace
