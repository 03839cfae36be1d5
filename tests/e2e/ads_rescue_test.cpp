// A rescue paid by a rewarded video, through the automation protocol on the real binary: a
// saved classic game on a checkerboard (no line can complete, only single blocks fit) is
// played until it is stuck, the rescue offer's video button opens the demo ad screen, the
// video is watched to the end, and the rescue clears the middle of the board.
//
// Needs the scene to carry the ad pieces (app::AddAdControllers) and the automation hooks
// `ads` / `ad` (app::AdsCommand / app::AdCommand); until then the `ads` command answers
// "no ad network" and the test is skipped.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

constexpr auto kTimeout = std::chrono::seconds(30);

// The game in automation mode on pipes; every read has a deadline.
class Game {
 public:
  explicit Game(const fs::path& dataDir) {
    signal(SIGPIPE, SIG_IGN);
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
    const std::string dir = dataDir.string();
    std::vector<const char*> argv = {BP_GAME_BINARY, "--automation", "--render", "none", "--seed", "7",
                                     "--data-dir", dir.c_str(), nullptr};
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], STDIN_FILENO);
      dup2(out[1], STDOUT_FILENO);
      int devnull = open("/dev/null", O_WRONLY);
      if (devnull >= 0) dup2(devnull, STDERR_FILENO);  // the log comes through `drain`
      execv(argv[0], const_cast<char* const*>(argv.data()));
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    to_ = in[1];
    from_ = out[0];
  }
  ~Game() {
    if (to_ >= 0) close(to_);
    if (from_ >= 0) close(from_);
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  bool Started() const { return pid_ > 0 && to_ >= 0; }

  // One command, its answer (a failed test and an empty object when none comes in time).
  json Ask(const json& cmd) {
    const std::string line = cmd.dump() + "\n";
    if (write(to_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
      ADD_FAILURE() << "cannot write " << line;
      return json::object();
    }
    const auto deadline = std::chrono::steady_clock::now() + kTimeout;
    while (true) {
      if (size_t nl = buffer_.find('\n'); nl != std::string::npos) {
        json a = json::parse(buffer_.substr(0, nl), nullptr, false);
        buffer_.erase(0, nl + 1);
        return a.is_object() ? a : json::object();
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      pollfd p{from_, POLLIN, 0};
      if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) break;
      char chunk[8192];
      ssize_t n = read(from_, chunk, sizeof chunk);
      if (n <= 0) break;
      buffer_.append(chunk, static_cast<size_t>(n));
    }
    ADD_FAILURE() << "no answer to " << cmd.dump();
    return json::object();
  }

 private:
  pid_t pid_ = -1;
  int to_ = -1, from_ = -1;
  std::string buffer_;
};

// A classic game saved on a checkerboard, one single block waiting in the first container.
std::string CheckerboardSave() {
  std::string rows;
  for (int r = 0; r < 10; ++r) {
    rows += "<Row>";
    for (int c = 0; c < 10; ++c) rows += std::string(c ? "," : "") + ((r + c) % 2 == 0 ? "0" : "-1");
    rows += "</Row>";
  }
  return "<BoardData><ModeName>CLASSIC</ModeName><BlockData>" + rows +
         "</BlockData><ShapeInfo>0,-1,-1</ShapeInfo><Score>120</Score><TotalRescueDone>0</TotalRescueDone>"
         "<TotalFreeRescueDone>0</TotalFreeRescueDone><PlacedBombs></PlacedBombs><RemainingTime></RemainingTime>"
         "<MovesCount>6</MovesCount></BoardData>";
}

bool Active(const json& state, const std::string& screen) {
  const json& a = state.value("active", json::array());
  return a.is_array() && std::find(a.begin(), a.end(), screen) != a.end();
}

class AdsRescueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dataDir = fs::temp_directory_path() / ("bp-e2e-ads-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dataDir);
    fs::create_directories(dataDir);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dataDir, ec);
  }
  fs::path dataDir;
};

TEST_F(AdsRescueTest, RescuePaidByARewardedVideoClearsTheMiddleOfTheBoard) {
  Game game(dataDir);
  ASSERT_TRUE(game.Started());
  json ads = game.Ask({{"cmd", "ads"}, {"unit", "rewarded"}, {"fill", true}});
  if (ads.value("error", "") == "no ad network") GTEST_SKIP() << "the scene has no ad pieces wired yet";
  ASSERT_EQ(ads["ok"], true) << ads.dump();

  for (const char* key : {"IsTutorCompleted", "isBasicHelpShown"})
    ASSERT_EQ(game.Ask({{"cmd", "set_pref"}, {"key", key}, {"int", 1}})["ok"], true);
  ASSERT_EQ(game.Ask({{"cmd", "set_pref"}, {"key", "GameProgressCLASSIC"}, {"string", CheckerboardSave()}})["ok"], true);
  game.Ask({{"cmd", "advance"}, {"seconds", 4}});  // splash
  ASSERT_EQ(game.Ask({{"cmd", "tap"}, {"target", "btn-classic"}})["ok"], true);
  game.Ask({{"cmd", "advance"}, {"seconds", 1}});

  // Place single blocks into holes until the shapes on offer fit nowhere and the rescue opens.
  json state;
  for (int turn = 0; turn < 40; ++turn) {
    state = game.Ask({{"cmd", "state"}});
    if (Active(state, "Rescue")) break;
    const json& field = state["playfield"];
    ASSERT_TRUE(field.is_object()) << state.dump();
    bool moved = false;
    for (size_t k = 0; k < field["shapes"].size() && !moved; ++k) {
      if (field["shapes"][k] != 0) continue;
      for (int r = 0; r < 10 && !moved; ++r)
        for (int c = 0; c < 10 && !moved; ++c)
          if (field["cells"][r][c] == -1) {
            json placed = game.Ask({{"cmd", "drag_shape"}, {"container", k}, {"row", r}, {"column", c}});
            moved = placed.value("placed", false);
          }
    }
    game.Ask({{"cmd", "advance"}, {"seconds", 0.5}});
  }
  ASSERT_TRUE(Active(state, "Rescue")) << "no rescue offered: " << state.dump();
  game.Ask({{"cmd", "drain"}});

  ASSERT_EQ(game.Ask({{"cmd", "tap"}, {"target", "btn-watch-video"}})["ok"], true);
  game.Ask({{"cmd", "advance"}, {"seconds", 0.5}});
  json screen = game.Ask({{"cmd", "find"}, {"name", "AdScreen"}});
  ASSERT_EQ(screen["found"], true);
  EXPECT_EQ(screen["active"], true) << "the video is on screen";
  EXPECT_EQ(game.Ask({{"cmd", "find"}, {"name", "AdScreen/txt-advertisement"}})["found"], true);
  EXPECT_EQ(game.Ask({{"cmd", "state"}})["playfield"]["free_rescues"], 0) << "nothing paid before the reward";

  json done = game.Ask({{"cmd", "ad"}, {"action", "complete"}});
  ASSERT_EQ(done["ok"], true) << done.dump();
  EXPECT_EQ(done["unit"], "rewarded");
  game.Ask({{"cmd", "advance"}, {"seconds", 2}});

  state = game.Ask({{"cmd", "state"}});
  EXPECT_FALSE(Active(state, "Rescue"));
  const json& field = state["playfield"];
  ASSERT_TRUE(field.is_object());
  EXPECT_EQ(field["free_rescues"], 1);
  for (int i = 3; i <= 5; ++i)
    for (int j = 0; j < 10; ++j) {
      EXPECT_EQ(field["cells"][i][j], -1) << "row " << i << " is cleared";
      EXPECT_EQ(field["cells"][j][i], -1) << "column " << i << " is cleared";
    }
  EXPECT_EQ(game.Ask({{"cmd", "find"}, {"name", "AdScreen"}})["active"], false) << "the ad screen has gone";
  EXPECT_EQ(game.Ask({{"cmd", "ad"}, {"action", "close"}})["error"], "no ad on screen");

  json drained = game.Ask({{"cmd", "drain"}});
  std::vector<std::string> lines;
  for (const json& l : drained["log"]) lines.push_back(l.value("text", ""));
  EXPECT_NE(std::find(lines.begin(), lines.end(), "HandleRewarded event received: amount = 1, type = reward"),
            lines.end());
}

}  // namespace
