// The game as a process: a quit signal to a window idling on the menu quits at once the
// regular way, and one data folder has one game on it at a time.
#include "e2e/GameProcess.h"

#include <csignal>
#include <cstring>

namespace {

using e2e::GameProcess;
using e2e::json;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The real binary, its input and output closed and its log on a pipe: by default in a window
// (the tests run under SDL's offscreen video driver).
class LoggedGame {
 public:
  explicit LoggedGame(const fs::path& dataDir, std::vector<std::string> extraArgs = {"--size", "270x480"}) {
    int err[2];
    if (pipe2(err, O_CLOEXEC) != 0) return;
    std::vector<std::string> args = {BP_GAME_BINARY, "--data-dir", dataDir.string(), "--lang", "en"};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      const int null = open("/dev/null", O_RDWR);
      dup2(null, STDIN_FILENO);
      dup2(null, STDOUT_FILENO);
      dup2(err[1], STDERR_FILENO);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(err[1]);
    log_ = err[0];
  }
  ~LoggedGame() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (log_ >= 0) close(log_);
  }
  bool Started() const { return pid_ > 0 && log_ >= 0; }

  // Reads the log until a line holds `text`; false when it does not come within `wait`.
  bool WaitForLog(const std::string& text, std::chrono::milliseconds wait) {
    const auto deadline = Clock::now() + wait;
    while (text_.find(text) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return false;
      pollfd p{log_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
      char chunk[4096];
      const ssize_t n = read(log_, chunk, sizeof chunk);
      if (n <= 0) return false;
      text_.append(chunk, static_cast<size_t>(n));
    }
    return true;
  }
  void Signal(int sig) { kill(pid_, sig); }
  const std::string& Log() const { return text_; }
  // The exit code, or nullopt when the process is still running after `wait`.
  std::optional<int> WaitForExit(std::chrono::milliseconds wait) {
    const auto deadline = Clock::now() + wait;
    while (Clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return std::nullopt;
  }

 private:
  pid_t pid_ = -1;
  int log_ = -1;
  bool exited_ = false;
  std::string text_;
};

json Prefs(GameProcess& game) { return game.Ask({{"cmd", "prefs"}})["prefs"]; }

// A data folder whose player is past the tutorial (which would keep the window busy), after
// one regular quit (the quit-time keys hold what that short run wrote).
void PastTheTutorial(const fs::path& dir) {
  GameProcess game(dir);
  ASSERT_TRUE(game.Started());
  ASSERT_EQ(game.Ask({{"cmd", "set_pref"}, {"key", "IsTutorCompleted"}, {"int", 1}})["ok"], true);
  game.Ask({{"cmd", "app"}, {"state", "quit"}});
  ASSERT_EQ(game.WaitForExit(), 0);
}

// With nothing to draw and nothing due soon, the window's loop sleeps until its next event;
// the signal must wake it. The bound is far beyond the few milliseconds it takes, and far
// below the sleep (the next scheduled call is about 13 s after the start).
TEST(ProcessEndToEnd, AQuitSignalToAWindowIdlingOnTheMenuQuitsAtOnceTheRegularWay) {
  for (int sig : {SIGTERM, SIGINT}) {
    e2e::TempDir dir("signal-" + std::to_string(sig));
    PastTheTutorial(dir.path());
    {
      LoggedGame game(dir.path());
      ASSERT_TRUE(game.Started());
      ASSERT_TRUE(game.WaitForLog("First frame drawn", std::chrono::seconds(30)));
      std::this_thread::sleep_for(std::chrono::seconds(5));  // past the splash: the menu is still
      game.Signal(sig);
      EXPECT_EQ(game.WaitForExit(std::chrono::seconds(5)), 0) << strsignal(sig) << " did not quit the idle window";
    }
    GameProcess after(dir.path());
    ASSERT_TRUE(after.Started());
    json p = Prefs(after);
    // The short run before wrote 0; this one played the splash's seconds.
    EXPECT_GE(p.value("timeInApp", -1), 1) << "the quit-time keys were not written: " << p.dump();
  }
}

// A second game on a data folder in use refuses to start, with one line saying why, in a
// window and in automation; the first one's store is left alone, and a killed game leaves
// the folder free (the kernel drops its lock).
TEST(ProcessEndToEnd, ASecondGameOnTheSameDataFolderRefusesToStartUntilTheFirstIsGone) {
  e2e::TempDir dir("one-writer");
  GameProcess first(dir.path());
  ASSERT_TRUE(first.Started());
  ASSERT_EQ(first.Ask({{"cmd", "set_pref"}, {"key", "coinBalance"}, {"int", 100}})["ok"], true);
  const std::vector<std::vector<std::string>> ways = {{"--size", "270x480"}, {"--automation", "--render", "none"}};
  for (const std::vector<std::string>& args : ways) {
    LoggedGame second(dir.path(), args);
    ASSERT_TRUE(second.Started());
    const std::optional<int> code = second.WaitForExit(std::chrono::seconds(10));
    second.WaitForLog("\n", std::chrono::seconds(1));
    ASSERT_TRUE(code.has_value()) << args[0] << ": the second game runs";
    EXPECT_NE(*code, 0) << args[0];
    const std::string& log = second.Log();
    EXPECT_NE(log.find("Another copy of the game is running on the data folder " + dir.path().string()), std::string::npos)
        << args[0] << ": " << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << args[0] << ": one line, not " << log;
  }
  EXPECT_EQ(Prefs(first)["coinBalance"], 100) << "the first game's store changed";

  first.Signal(SIGKILL);
  first.WaitForExit();
  GameProcess after(dir.path());
  ASSERT_TRUE(after.Started());
  EXPECT_EQ(Prefs(after)["coinBalance"], 100) << "a game after a killed one does not start";
}

}  // namespace
