// The real game binary in automation mode, its standard input and output on pipes. Every
// answer is awaited with a deadline, so a broken binary fails a test instead of hanging it;
// the process is killed when the driver goes. Shared by the end-to-end tests.
#pragma once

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
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace e2e {

using nlohmann::json;
namespace fs = std::filesystem;

inline constexpr auto kTimeout = std::chrono::seconds(30);

class GameProcess {
 public:
  // Starts `blockpuzzle --automation --render none --data-dir DIR` plus `extraArgs`. With
  // `quiet`, the game's log (standard error) goes to /dev/null; `drain` still reports it.
  explicit GameProcess(const fs::path& dataDir, std::vector<std::string> extraArgs = {"--seed", "7"},
                       bool quiet = true) {
    signal(SIGPIPE, SIG_IGN);  // a dead child must fail a write, not kill the test
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0) return;
    if (pipe2(out, O_CLOEXEC) != 0) {
      close(in[0]);
      close(in[1]);
      return;
    }
    std::vector<std::string> args = {BP_GAME_BINARY, "--automation", "--render", "none", "--data-dir", dataDir.string()};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], STDIN_FILENO);
      dup2(out[1], STDOUT_FILENO);
      if (quiet) {
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, STDERR_FILENO);
      }
      execv(argv[0], argv.data());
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

  bool Started() const { return pid_ > 0 && toChild_ >= 0; }

  // Sends one raw line and reads the one answer; nullopt when none arrives in time.
  std::optional<json> AskLine(const std::string& line) {
    if (!Send(line)) return std::nullopt;
    return NextAnswer();
  }
  // Sends these bytes as they are (several lines, or a part of one) in one write.
  bool SendBytes(const std::string& bytes) {
    return toChild_ >= 0 && write(toChild_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  }
  // The next answer line; nullopt when none arrives in time.
  std::optional<json> NextAnswer() {
    std::optional<std::string> text = ReadLine();
    if (!text) return std::nullopt;
    json a = json::parse(*text, nullptr, false);
    if (!a.is_object()) {
      ADD_FAILURE() << "answer is not a JSON object: " << *text;
      return std::nullopt;
    }
    return a;
  }
  // One command; the answer, or {"ok": false, "error": ...} when none came.
  json Ask(const json& cmd) {
    std::optional<json> a = AskLine(cmd.dump());
    return a ? *a : json{{"ok", false}, {"error", "no answer to " + cmd.dump()}};
  }
  json State() { return Ask({{"cmd", "state"}}); }
  json Step(int frames) { return Ask({{"cmd", "step"}, {"frames", frames}}); }
  json Advance(double seconds) { return Ask({{"cmd", "advance"}, {"seconds", seconds}}); }
  // Marks the first-launch tutorial and every first-time help as seen (before the first
  // frame), for walks that start playing at once; true when the store took every key.
  bool SkipFirstLaunch() {
    bool ok = true;
    for (const char* key : {"IsTutorCompleted", "isBasicHelpShown", "isHelpShown_TIMED", "isHelpShown_BLAST",
                            "isHelpShown_ADVANCE", "isHelpShown_ROTATE"})
      ok = Ask({{"cmd", "set_pref"}, {"key", key}, {"int", 1}})["ok"] == true && ok;
    return ok;
  }
  // A tap, then 20 frames: past the input gate and the pop-up animations.
  json Tap(const std::string& target) {
    json a = Ask({{"cmd", "tap"}, {"target", target}});
    Step(20);
    return a;
  }

  // Sends `sig` to the game (a polite kill, Ctrl+C, or SIGKILL).
  void Signal(int sig) {
    if (pid_ > 0 && !exited_) kill(pid_, sig);
  }

  void CloseInput() {
    if (toChild_ >= 0) close(toChild_);
    toChild_ = -1;
  }

  // The exit code, or nullopt (after killing the process) when it does not end in time.
  std::optional<int> WaitForExit() {
    const auto deadline = std::chrono::steady_clock::now() + kTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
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
      ssize_t n = toChild_ >= 0 ? write(toChild_, data.data() + done, data.size() - done) : -1;
      if (n <= 0) {
        ADD_FAILURE() << "could not write to the game: " << line;
        return false;
      }
      done += static_cast<size_t>(n);
    }
    return true;
  }

  std::optional<std::string> ReadLine(bool complain = true) {
    const auto deadline = std::chrono::steady_clock::now() + kTimeout;
    while (true) {
      if (size_t nl = buffer_.find('\n'); nl != std::string::npos) {
        std::string line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        return line;
      }
      if (eof_) break;
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      if (left <= 0) {
        if (complain) ADD_FAILURE() << "no answer within " << kTimeout.count() << " s";
        return std::nullopt;
      }
      pollfd p{fromChild_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
      char chunk[8192];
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

// A fresh data folder for one test, removed with the object.
class TempDir {
 public:
  explicit TempDir(const std::string& tag)
      : path_(fs::temp_directory_path() /
              ("bp-e2e-" + tag + "-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

inline bool IsActive(const json& state, const std::string& screen) {
  const json& a = state.contains("active") ? state["active"] : json::array();
  return a.is_array() && std::find(a.begin(), a.end(), screen) != a.end();
}

}  // namespace e2e
