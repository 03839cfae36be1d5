// The screens through the real binary and the automation protocol: launch, splash, a classic
// game, pause, home, the same game again, the back key. Skipped while the binary does not yet
// run the game's first scene (its `state` has no screen stack).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// The game in automation mode on pipes; every answer is awaited with a deadline.
class Game {
 public:
  explicit Game(const fs::path& dataDir) {
    signal(SIGPIPE, SIG_IGN);
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
    const std::string dir = dataDir.string();
    std::vector<const char*> argv = {BP_GAME_BINARY, "--automation", "--render", "none", "--seed", "11",
                                     "--lang",       "en",           "--data-dir", dir.c_str(), nullptr};
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], STDIN_FILENO);
      dup2(out[1], STDOUT_FILENO);
      int null = open("/dev/null", O_WRONLY);
      if (null >= 0) dup2(null, STDERR_FILENO);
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

  // One command; the answer, or an answer with "ok": false when none came in time.
  json Ask(const json& cmd) {
    const std::string line = cmd.dump() + "\n";
    if (write(to_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return {{"ok", false}};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (true) {
      if (size_t nl = buffer_.find('\n'); nl != std::string::npos) {
        json a = json::parse(buffer_.substr(0, nl), nullptr, false);
        buffer_.erase(0, nl + 1);
        return a.is_object() ? a : json{{"ok", false}};
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      if (left <= 0) return {{"ok", false}, {"error", "timeout"}};
      pollfd p{from_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
      char chunk[8192];
      ssize_t n = read(from_, chunk, sizeof chunk);
      if (n <= 0) return {{"ok", false}, {"error", "closed"}};
      buffer_.append(chunk, static_cast<size_t>(n));
    }
  }
  json State() { return Ask({{"cmd", "state"}}); }
  json Tap(const std::string& target) {
    json a = Ask({{"cmd", "tap"}, {"target", target}});
    Ask({{"cmd", "step"}, {"frames", 20}});  // past the input gate and the pop-up animations
    return a;
  }

 private:
  pid_t pid_ = -1;
  int to_ = -1, from_ = -1;
  std::string buffer_;
};

using Names = std::vector<std::string>;

TEST(ScreensEndToEnd, SplashClassicPauseHomeSameBoardBackKey) {
  const fs::path dir = fs::temp_directory_path() / ("bp-e2e-screens-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  {
    Game game(dir);
    json s = game.State();
    ASSERT_EQ(s["ok"], true) << s.dump();
    if (s["stack"].is_null()) GTEST_SKIP() << "the binary does not run the first scene yet";

    game.Ask({{"cmd", "step"}, {"frames", 60}});
    s = game.State();
    EXPECT_EQ(s["splash"], true);
    EXPECT_EQ(s["stack"], Names{"MainScreen"});
    EXPECT_EQ(game.Ask({{"cmd", "tap"}, {"target", "btn-classic"}})["ok"], true);
    game.Ask({{"cmd", "step"}, {"frames", 20}});
    EXPECT_EQ(game.State()["stack"], Names{"MainScreen"}) << "the splash takes every touch";

    game.Ask({{"cmd", "advance"}, {"seconds", 3.5}});
    s = game.State();
    ASSERT_EQ(s["splash"], false);
    EXPECT_EQ(s["language"], "EN");
    EXPECT_EQ(s["sound"], true);

    ASSERT_EQ(game.Tap("btn-classic")["ok"], true);
    game.Ask({{"cmd", "advance"}, {"seconds", 1}});
    s = game.State();
    EXPECT_EQ(s["mode"], "CLASSIC");
    EXPECT_EQ(s["stack"], Names{"GamePlay"});
    ASSERT_TRUE(s["playfield"].is_object()) << s.dump();
    // One move, so the board is not the empty one a new game would show.
    json moved = game.Ask({{"cmd", "drag_shape"}, {"container", 0}, {"row", 0}, {"column", 0}});
    game.Ask({{"cmd", "advance"}, {"seconds", 1}});
    const json board = game.State()["playfield"];
    EXPECT_EQ(moved["placed"], true) << moved.dump();

    ASSERT_EQ(game.Tap("btn-pause")["ok"], true);
    s = game.State();
    EXPECT_EQ(s["stack"], Names{"GamePlay"});  // shown directly: not pushed
    ASSERT_EQ(game.Tap("Paused/btn-home")["ok"], true);
    s = game.State();
    EXPECT_EQ(s["stack"], (Names{"GamePlay", "MainScreen"}));

    ASSERT_EQ(game.Tap("btn-classic")["ok"], true);
    game.Ask({{"cmd", "advance"}, {"seconds", 0.5}});
    s = game.State();
    EXPECT_EQ(s["stack"], Names{"GamePlay"});
    EXPECT_EQ(s["playfield"]["cells"], board["cells"]);  // the same game goes on
    EXPECT_EQ(s["playfield"]["score"], board["score"]);

    game.Ask({{"cmd", "key"}, {"key", "back"}});
    game.Ask({{"cmd", "step"}, {"frames", 30}});
    s = game.State();
    EXPECT_EQ(s["stack"], (Names{"GamePlay", "Paused"}));
    const Names active = s["active"].get<Names>();
    ASSERT_FALSE(active.empty());
    EXPECT_EQ(active.back(), "Paused");
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
