// The platform log: plain lines at information or error level, written to standard error.
// One hook can observe every line (the automation protocol collects them for `drain`).
// Failures in the game are reported here and execution continues with a safe value.
// A line never carries raw control characters (they are written as \xNN, a line break as \n)
// and is cut at kMaxLineBytes, so outside text quoted in a message cannot forge or flood lines.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

enum class LogLevel { Info, Error };

class Log {
 public:
  using Hook = std::function<void(LogLevel, std::string_view)>;

  static void Info(std::string_view text);
  static void Error(std::string_view text);
  static void Write(LogLevel level, std::string_view text);
  // Developer detail (start-up stages, loop counters): written to standard error only when
  // the environment variable BLOCKPUZZLE_DEBUG is set, and never passed to the hook.
  static void Debug(std::string_view text);
  static bool DebugEnabled();

  static constexpr std::size_t kMaxLineBytes = 2000;
  // Outside text for a message: control characters escaped, quotes and backslashes escaped,
  // cut once the escaped form reaches `maxBytes` (then "... (N bytes)"), in single quotes.
  static std::string Excerpt(std::string_view text, std::size_t maxBytes = 200);
  // `text` with control characters escaped, cut once that reaches `maxBytes` (no quotes).
  static std::string Escape(std::string_view text, std::size_t maxBytes);

  // Replaces the observer (pass an empty function to remove it). Returns the previous one.
  static Hook SetHook(Hook hook);
  // Silences standard error (tests that provoke many errors keep their output readable).
  static void SetEchoToStderr(bool echo);
};

// "{0}"-style formatting used by the game's log lines: each {i} becomes the i-th argument.
std::string FormatIndexed(std::string_view pattern, std::initializer_list<std::string_view> args);

}  // namespace platform
