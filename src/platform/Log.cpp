#include "platform/Log.h"

#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {
struct LogState {
  Log::Hook hook;
  bool echo = true;
  bool inHook = false;
};
LogState& State() {
  static LogState s;
  return s;
}
}  // namespace

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

bool Log::DebugEnabled() {
  static const bool enabled = std::getenv("BLOCKPUZZLE_DEBUG") != nullptr;
  return enabled;
}

void Log::Debug(std::string_view text) {
  if (DebugEnabled()) std::fprintf(stderr, "[debug] %.*s\n", static_cast<int>(text.size()), text.data());
}

void Log::Write(LogLevel level, std::string_view text) {
  LogState& s = State();
  if (s.echo) {
    std::fprintf(stderr, "[%s] %.*s\n", level == LogLevel::Info ? "info" : "error",
                 static_cast<int>(text.size()), text.data());
  }
  // A hook that logs must not recurse into itself.
  if (s.hook && !s.inHook) {
    s.inHook = true;
    s.hook(level, text);
    s.inHook = false;
  }
}

Log::Hook Log::SetHook(Hook hook) {
  Hook old = std::move(State().hook);
  State().hook = std::move(hook);
  return old;
}

void Log::SetEchoToStderr(bool echo) { State().echo = echo; }

std::string FormatIndexed(std::string_view pattern, std::initializer_list<std::string_view> args) {
  std::string out;
  out.reserve(pattern.size() + 16);
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '{') {
      size_t close = pattern.find('}', i);
      if (close != std::string_view::npos && close > i + 1) {
        bool digits = true;
        size_t idx = 0;
        for (size_t k = i + 1; k < close; ++k) {
          if (pattern[k] < '0' || pattern[k] > '9') { digits = false; break; }
          idx = idx * 10 + static_cast<size_t>(pattern[k] - '0');
        }
        if (digits && idx < args.size()) {
          out.append(*(args.begin() + idx));
          i = close;
          continue;
        }
      }
    }
    out.push_back(pattern[i]);
  }
  return out;
}

}  // namespace platform
