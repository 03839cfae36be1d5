// The automation protocol through the real binary: started with pipes on a fresh data folder,
// driven line by line. Every read and every wait has a deadline, so a binary that hangs or
// dies fails the test instead of stalling it.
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
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

using nlohmann::json;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr auto kTimeout = std::chrono::seconds(30);

// The game in automation mode with its standard input and output on pipes.
class GameProcess {
 public:
  explicit GameProcess(const fs::path& dataDir) {
    signal(SIGPIPE, SIG_IGN);  // a dead child must fail a write, not kill the test
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0) return;
    if (pipe2(out, O_CLOEXEC) != 0) {
      close(in[0]);
      close(in[1]);
      return;
    }
    const std::string dir = dataDir.string();
    std::vector<const char*> argv = {BP_GAME_BINARY, "--automation", "--render", "none", "--seed", "7",
                                     "--data-dir", dir.c_str(), nullptr};
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], STDIN_FILENO);
      dup2(out[1], STDOUT_FILENO);
      execv(argv[0], const_cast<char* const*>(argv.data()));
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    toChild_ = in[1];
    fromChild_ = out[0];
    if (pid_ < 0) CloseInput();
  }
  ~GameProcess() {
    CloseInput();
    if (fromChild_ >= 0) close(fromChild_);
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  GameProcess(const GameProcess&) = delete;
  GameProcess& operator=(const GameProcess&) = delete;

  bool Started() const { return pid_ > 0; }

  // Sends one line and reads the one answer; nullopt when none arrives in time.
  std::optional<json> Ask(const std::string& line) {
    if (!Send(line)) return std::nullopt;
    std::optional<std::string> text = ReadLine();
    if (!text) return std::nullopt;
    json a = json::parse(*text, nullptr, false);
    if (!a.is_object()) {
      ADD_FAILURE() << "answer is not a JSON object: " << *text;
      return std::nullopt;
    }
    return a;
  }

  void CloseInput() {
    if (toChild_ >= 0) close(toChild_);
    toChild_ = -1;
  }

  // The exit code, or nullopt (after killing the process) when it does not end in time.
  std::optional<int> WaitForExit() {
    const auto deadline = Clock::now() + kTimeout;
    while (Clock::now() < deadline) {
      int status = 0;
      pid_t r = waitpid(pid_, &status, WNOHANG);
      if (r == pid_) {
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      if (r < 0) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    exited_ = true;
    return std::nullopt;
  }

  // True when standard output ends without another line (the process closed it).
  bool OutputEnded() { return !ReadLine(false).has_value() && eof_; }

 private:
  bool Send(const std::string& line) {
    std::string data = line + "\n";
    size_t done = 0;
    while (done < data.size()) {
      ssize_t n = write(toChild_, data.data() + done, data.size() - done);
      if (n <= 0) {
        ADD_FAILURE() << "could not write to the game: " << line;
        return false;
      }
      done += static_cast<size_t>(n);
    }
    return true;
  }

  std::optional<std::string> ReadLine(bool complain = true) {
    const auto deadline = Clock::now() + kTimeout;
    while (true) {
      if (size_t nl = buffer_.find('\n'); nl != std::string::npos) {
        std::string line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        return line;
      }
      if (eof_) break;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) {
        if (complain) ADD_FAILURE() << "no answer within " << kTimeout.count() << " s";
        return std::nullopt;
      }
      pollfd p{fromChild_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
      char chunk[4096];
      ssize_t n = read(fromChild_, chunk, sizeof chunk);
      if (n <= 0) eof_ = true;
      else buffer_.append(chunk, static_cast<size_t>(n));
    }
    if (complain) ADD_FAILURE() << "the game closed its output";
    return std::nullopt;
  }

  pid_t pid_ = -1;
  int toChild_ = -1, fromChild_ = -1;
  bool exited_ = false, eof_ = false;
  std::string buffer_;
};

class ProtocolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dataDir = fs::temp_directory_path() / ("bp-e2e-" + std::to_string(getpid()) + "-" +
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

TEST_F(ProtocolTest, AnswersEachLineKeepsServingAfterBadOnesAndQuitsWithZero) {
  GameProcess game(dataDir);
  ASSERT_TRUE(game.Started());
  auto state = game.Ask(R"({"cmd":"state"})");
  ASSERT_TRUE(state);
  EXPECT_EQ((*state)["ok"], true);
  EXPECT_EQ((*state)["frame"], 0);

  auto step = game.Ask(R"({"cmd":"step","frames":30})");
  ASSERT_TRUE(step);
  EXPECT_EQ((*step)["frame"], 30);
  EXPECT_DOUBLE_EQ((*step)["time"].get<double>(), 0.5);

  for (const char* bad : {"not json", "[]", R"({"frames":1})", R"({"cmd":"warp"})", R"({"cmd":"step","frames":"x"})",
                          R"({"cmd":"screenshot","path":"shot.png"})"}) {
    auto a = game.Ask(bad);
    ASSERT_TRUE(a) << bad;
    EXPECT_EQ((*a)["ok"], false) << bad;
    EXPECT_TRUE((*a)["error"].is_string()) << bad;
  }
  step = game.Ask(R"({"cmd":"step","frames":1})");
  ASSERT_TRUE(step);
  EXPECT_EQ((*step)["frame"], 31);

  auto quit = game.Ask(R"({"cmd":"app","state":"quit"})");
  ASSERT_TRUE(quit);
  EXPECT_EQ((*quit)["ok"], true);
  EXPECT_EQ(game.WaitForExit(), std::optional<int>(0));
  EXPECT_TRUE(game.OutputEnded());
}

TEST_F(ProtocolTest, EndOfInputExitsWithZeroAndPreferencesPersist) {
  {
    GameProcess game(dataDir);
    ASSERT_TRUE(game.Started());
    auto set = game.Ask(R"({"cmd":"set_pref","key":"e2e-check","int":42})");
    ASSERT_TRUE(set);
    EXPECT_EQ((*set)["ok"], true);
    game.CloseInput();
    EXPECT_EQ(game.WaitForExit(), std::optional<int>(0));
  }
  GameProcess again(dataDir);
  ASSERT_TRUE(again.Started());
  auto prefs = again.Ask(R"({"cmd":"prefs"})");
  ASSERT_TRUE(prefs);
  EXPECT_EQ((*prefs)["prefs"]["e2e-check"], 42);
  again.CloseInput();
  EXPECT_EQ(again.WaitForExit(), std::optional<int>(0));
}

}  // namespace
