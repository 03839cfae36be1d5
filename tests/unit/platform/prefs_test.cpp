// The preference store: round trip, types, recovery from a damaged file, storage faults told
// apart from damage (a full disk, a read-only folder), the size cap, and durability when the
// process is killed in the middle of writing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "e2e/Tmpfs.h"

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

// What a read has found is what every later read gives until a change through the store:
// each kind of change shows at once, whatever was read before it.
TEST_F(PrefsTest, ReadsFollowEveryChangeAfterTheyWereMade) {
  PreferenceStore s;
  ASSERT_TRUE(s.Open(path));
  ASSERT_TRUE(s.SetInt("a", 1));
  ASSERT_TRUE(s.SetInt("b", 2));
  ASSERT_TRUE(s.SetString("c", "three"));
  auto readAll = [&s] {
    return std::to_string(s.GetInt("a", -1)) + "," + std::to_string(s.GetInt("b", -1)) + "," + s.GetString("c", "-") +
           "," + std::to_string(s.GetInt("never", -1));
  };
  EXPECT_EQ(readAll(), "1,2,three,-1");
  const struct {
    const char* change;
    std::function<void()> make;
    const char* after;
  } cases[] = {
      {"an int rewritten", [&] { s.SetInt("a", 10); }, "10,2,three,-1"},
      {"a string over an int", [&] { s.SetString("b", "x"); }, "10,-1,three,-1"},
      {"a key deleted", [&] { s.DeleteKey("c"); }, "10,-1,-,-1"},
      {"a key read as absent, then written", [&] { s.SetInt("never", 4); }, "10,-1,-,4"},
      {"a batch", [&] { s.BeginBatch(); s.SetInt("a", 11); s.DeleteKey("never"); s.EndBatch(); }, "11,-1,-,-1"},
      {"everything deleted", [&] { s.DeleteAll(); }, "-1,-1,-,-1"},
  };
  for (const auto& c : cases) {
    c.make();
    EXPECT_EQ(readAll(), c.after) << c.change;
    EXPECT_EQ(readAll(), c.after) << c.change << ", read again";
  }
  // Another file at the next open: nothing read from the first one is kept.
  ASSERT_TRUE(s.SetInt("a", 5));
  EXPECT_EQ(readAll(), "5,-1,-,-1");
  {
    PreferenceStore other;
    ASSERT_TRUE(other.Open((dir / "other.db").string()));
    ASSERT_TRUE(other.SetInt("a", 6));
  }
  ASSERT_TRUE(s.Open((dir / "other.db").string()));
  EXPECT_EQ(readAll(), "6,-1,-,-1");
}

// Collects the error lines logged while it lives.
struct Errors {
  Errors() {
    old = Log::SetHook([this](LogLevel l, std::string_view t) {
      if (l == LogLevel::Error) lines.emplace_back(t);
    });
    Log::SetEchoToStderr(false);
  }
  ~Errors() {
    Log::SetHook(old);
    Log::SetEchoToStderr(true);
  }
  int Count(std::string_view part) const {
    int n = 0;
    for (auto& l : lines) n += l.find(part) != std::string::npos;
    return n;
  }
  std::vector<std::string> lines;
  Log::Hook old;
};

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A store with a few values and a saved game, closed cleanly.
void WriteSample(const std::string& path) {
  PreferenceStore s;
  ASSERT_TRUE(s.Open(path));
  ASSERT_TRUE(s.SetInt("coinBalance", 77));
  ASSERT_TRUE(s.SetString("GameProgressCLASSIC", "<BoardData><Score>120</Score></BoardData>"));
}

// Damaged files (garbage, a file cut in half) are moved aside, never deleted, with the reason
// SQLite gives; a fresh store starts.
TEST_F(PrefsTest, DamagedFilesAreMovedAsideAndAFreshStoreStarts) {
  struct Case {
    const char* what;
    std::function<void()> damage;
  } cases[] = {
      {"garbage",
       [&] {
         std::ofstream f(path, std::ios::binary);
         f << "this is not a database, just some bytes that happen to be here......................";
       }},
      {"cut in half",
       [&] {
         {
           PreferenceStore s;
           ASSERT_TRUE(s.Open(path));
           for (int i = 0; i < 400; ++i) s.SetString("key" + std::to_string(i), std::string(300, 'v'));
         }
         fs::resize_file(path, fs::file_size(path) / 2);
       }},
  };
  for (const Case& k : cases) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    k.damage();
    const std::string before = ReadAll(path);
    Errors errors;
    PreferenceStore s;
    EXPECT_TRUE(s.Open(path)) << k.what;
    EXPECT_FALSE(s.WritesFailing()) << k.what;
    ASSERT_FALSE(s.LastQuarantinedPath().empty()) << k.what;
    EXPECT_EQ(ReadAll(s.LastQuarantinedPath()), before) << k.what << ": kept as it was, never deleted";
    ASSERT_EQ(errors.Count("is damaged ("), 1) << k.what;
    EXPECT_EQ(errors.Count("not an error"), 0) << k.what << ": " << errors.lines[0];
    EXPECT_EQ(s.GetInt("coinBalance", 15), 15) << k.what;
    EXPECT_TRUE(s.SetInt("coinBalance", 3)) << k.what;
    EXPECT_EQ(s.GetInt("coinBalance", 15), 3) << k.what;
  }
}

TEST_F(PrefsTest, AValueOverOneMebibyteIsRefusedAndNothingChanges) {
  PreferenceStore s;
  ASSERT_TRUE(s.Open(path));
  ASSERT_TRUE(s.SetString("GameProgressCLASSIC", "small"));
  Errors errors;
  EXPECT_TRUE(s.SetString("exactly", std::string(PreferenceStore::kMaxValueBytes, 'a')));
  EXPECT_FALSE(s.SetString("GameProgressCLASSIC", std::string(PreferenceStore::kMaxValueBytes + 1, 'a')));
  EXPECT_EQ(errors.Count("over the limit of 1 MiB"), 1);
  EXPECT_EQ(s.GetString("GameProgressCLASSIC"), "small");
  EXPECT_FALSE(s.WritesFailing()) << "a refused value is the caller's fault, not the disk's";
}

// A disk that is full when the game starts: the intact store is read and kept where it is,
// writes report failure and are kept in memory, the player's cause is logged once, and once
// there is room again the next write stores everything.
TEST_F(PrefsTest, AFullDiskKeepsTheStoreAndWritesEverythingOnceThereIsRoom) {
  e2e::Tmpfs disk("full", 320 * 1024);
  if (!disk.Mounted()) GTEST_SKIP() << disk.SkipReason();
  const std::string file = (disk.path() / "prefs.db").string();
  WriteSample(file);
  disk.Fill();
  Errors errors;
  int raised = 0;
  {
    PreferenceStore s;
    s.OnWritesFailing.Add([&] { ++raised; });
    s.Open(file);
    EXPECT_TRUE(s.LastQuarantinedPath().empty());
    EXPECT_EQ(s.GetInt("coinBalance"), 77) << "the intact store is read";
    EXPECT_EQ(s.GetString("GameProgressCLASSIC"), "<BoardData><Score>120</Score></BoardData>");
    bool anyFailed = false;
    for (int i = 0; i < 20; ++i) anyFailed |= !s.SetString("GameProgressCLASSIC", std::string(4000, 'a' + i % 26));
    anyFailed |= !s.SetInt("coinBalance", 80);
    EXPECT_TRUE(anyFailed);
    EXPECT_TRUE(s.WritesFailing());
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(errors.Count("progress cannot be saved right now"), 1) << "logged once, not at every write";
    EXPECT_EQ(s.GetInt("coinBalance"), 80) << "the game plays on from memory";
    EXPECT_FALSE(s.LastError().empty());
    disk.Free();
    EXPECT_TRUE(s.SetInt("attempts", 4)) << "the next write after space came back";
    EXPECT_FALSE(s.WritesFailing());
  }
  EXPECT_TRUE(fs::exists(file));
  PreferenceStore again;
  ASSERT_TRUE(again.Open(file));
  EXPECT_EQ(again.GetInt("coinBalance"), 80);
  EXPECT_EQ(again.GetInt("attempts"), 4);
  EXPECT_EQ(again.GetString("GameProgressCLASSIC"), std::string(4000, 'a' + 19 % 26));
}

// A file kept in memory that a layer below writes out later (the browser's storage): once that
// layer refuses, every write reports failure and the spell is raised once, though the changes
// (a batch included, whole) are in the file for the layer's next write; its next landed write
// ends the spell.
TEST_F(PrefsTest, ARefusingLayerBelowTheFileFailsEveryWriteUntilItWritesAgain) {
  Errors errors;
  int raised = 0;
  PreferenceStore s;
  s.OnWritesFailing.Add([&] { ++raised; });
  ASSERT_TRUE(s.Open(path));
  EXPECT_TRUE(s.SetInt("coinBalance", 10));
  s.ReportBackingFailure("the browser's storage refused the write (QuotaExceededError)");
  EXPECT_TRUE(s.WritesFailing());
  EXPECT_EQ(raised, 1);
  EXPECT_FALSE(s.SetInt("coinBalance", 11));
  EXPECT_FALSE(s.SetString("GameProgressCLASSIC", "<BoardData/>"));
  s.BeginBatch();
  EXPECT_TRUE(s.SetInt("attempts", 3));
  EXPECT_TRUE(s.SetInt("bestScore", 900));
  EXPECT_FALSE(s.EndBatch());
  s.ReportBackingFailure("the browser's storage refused the write (QuotaExceededError)");
  EXPECT_EQ(raised, 1) << "one spell, one notice";
  EXPECT_EQ(errors.Count("progress cannot be saved right now"), 1);
  EXPECT_EQ(errors.Count("batch dropped"), 0) << "the batch is in the file, kept whole";
  EXPECT_NE(s.LastError().find("QuotaExceededError"), std::string::npos);
  EXPECT_EQ(s.GetInt("coinBalance"), 11);
  EXPECT_EQ(s.GetInt("attempts"), 3);
  EXPECT_EQ(s.GetInt("bestScore"), 900);

  s.ReportBackingWritten();
  EXPECT_FALSE(s.WritesFailing());
  EXPECT_TRUE(s.SetInt("coinBalance", 12));
  s.Close();
  PreferenceStore again;
  ASSERT_TRUE(again.Open(path));
  EXPECT_EQ(again.GetInt("coinBalance"), 12);
  EXPECT_EQ(again.GetInt("attempts"), 3);
  EXPECT_EQ(again.GetString("GameProgressCLASSIC"), "<BoardData/>");

  // The data went to another writer: every write fails from then on, with no notice and no
  // error line (the page shows why).
  again.OnWritesFailing.Add([&] { ++raised; });
  again.ReportBackingGone("the game is open in another tab");
  EXPECT_FALSE(again.SetInt("coinBalance", 13));
  EXPECT_EQ(again.LastError(), "the game is open in another tab");
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(errors.Count("progress cannot be saved"), 1);
}

// A data folder that became read-only: the store is opened read-only and played from; nothing
// is moved or replaced.
TEST_F(PrefsTest, AReadOnlyFolderIsPlayedFromAndLeftAlone) {
  e2e::Tmpfs disk("ro", 320 * 1024);
  if (!disk.Mounted()) GTEST_SKIP() << disk.SkipReason();
  const std::string file = (disk.path() / "prefs.db").string();
  WriteSample(file);
  const std::string before = ReadAll(file);
  ASSERT_TRUE(disk.SetReadOnly(true));
  Errors errors;
  {
    PreferenceStore s;
    EXPECT_FALSE(s.Open(file));
    EXPECT_TRUE(s.WritesFailing());
    EXPECT_TRUE(s.ReadOnly());
    EXPECT_TRUE(s.LastQuarantinedPath().empty());
    EXPECT_EQ(s.GetInt("coinBalance"), 77);
    EXPECT_FALSE(s.SetInt("coinBalance", 78));
    EXPECT_FALSE(s.DeleteKey("GameProgressCLASSIC"));
    EXPECT_EQ(s.GetInt("coinBalance"), 78);
    EXPECT_FALSE(s.HasKey("GameProgressCLASSIC"));
    EXPECT_EQ(s.All().size(), 1u);
    EXPECT_EQ(errors.Count("progress cannot be saved right now"), 1);
    // A batch that cannot be committed keeps nothing, not even in memory: the caller undoes it.
    s.BeginBatch();
    s.SetInt("coinBalance", 8);
    s.SetInt("ThemeUnlockStatus_Theme3_Neon", 1);
    EXPECT_EQ(s.GetInt("coinBalance"), 8) << "reads inside the batch see it";
    EXPECT_FALSE(s.EndBatch());
    EXPECT_EQ(s.GetInt("coinBalance"), 78);
    EXPECT_FALSE(s.HasKey("ThemeUnlockStatus_Theme3_Neon"));
    EXPECT_EQ(ReadAll(file), before);
    // Writable again: the changes the game kept go to the file at the next write.
    ASSERT_TRUE(disk.SetReadOnly(false));
    EXPECT_TRUE(s.SetInt("attempts", 2));
    EXPECT_FALSE(s.WritesFailing());
  }
  PreferenceStore s;
  ASSERT_TRUE(s.Open(file));
  EXPECT_EQ(s.GetInt("coinBalance"), 78);
  EXPECT_EQ(s.GetInt("attempts"), 2);
  EXPECT_FALSE(s.HasKey("GameProgressCLASSIC"));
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
