/*
 * Cleans log lines and passes them to standard error and to one hook. Info and Error go through
 * Write, which copies a line only if it is too long or holds control characters; Debug skips both
 * the cleaning and the hook. Echo flag, hook and recursion guard sit in one static state that is
 * used without a lock.
 */
#include "platform/Log.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <cstdlib>

namespace platform {
namespace {
struct LogState {
  Log::Hook hook;
  bool echo = true;
  bool inHook = false;
};
LogState& State() {
  // Built on first use, so logging also works during static initialisation elsewhere.
  static LogState s;
  return s;
}
}  // namespace

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

namespace {
// Bytes from 0x80 up pass, which keeps UTF-8 text intact; as signed values they would count as
// below 0x20.
bool NeedsEscape(unsigned char c) { return c < 0x20 || c == 0x7f; }

void AppendEscaped(std::string& out, unsigned char c) {
  if (c == '\n') {
    out += "\\n";
  } else if (c == '\t') {
    out += "\\t";
  } else {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\x%02x", c);
    out += buf;
  }
}
}  // namespace

std::string Log::Escape(std::string_view text, std::size_t maxBytes) {
  std::string out;
  out.reserve(std::min(text.size(), maxBytes) + 16);
  std::size_t i = 0;
  // The limit is tested before each byte, so a final escape can overshoot it by up to three. The
  // suffix gives the input's full length.
  for (; i < text.size() && out.size() < maxBytes; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (NeedsEscape(c)) AppendEscaped(out, c);
    else out.push_back(static_cast<char>(c));
  }
  if (i < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
  return out;
}

std::string Log::Excerpt(std::string_view text, std::size_t maxBytes) {
  std::string out = "'";
  std::size_t i = 0;
  // The opening quote is not counted towards the limit.
  for (; i < text.size() && out.size() - 1 < maxBytes; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (NeedsEscape(c)) AppendEscaped(out, c);
    else if (c == '\'' || c == '\\') out += {'\\', static_cast<char>(c)};
    else out.push_back(static_cast<char>(c));
  }
  out += "'";
  if (i < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
  return out;
}

bool Log::DebugEnabled() {
  // Read once; later changes to the environment have no effect.
  static const bool enabled = std::getenv("BLOCKPUZZLE_DEBUG") != nullptr;
  return enabled;
}

void Log::Debug(std::string_view text) {
  if (DebugEnabled()) std::fprintf(stderr, "[debug] %.*s\n", static_cast<int>(text.size()), text.data());
}

void Log::Write(LogLevel level, std::string_view text) {
  // Lines are nearly always clean: only a line that needs it is copied.
  std::string cleaned;
  bool dirty = text.size() > kMaxLineBytes;
  for (std::size_t i = 0; !dirty && i < text.size(); ++i) dirty = NeedsEscape(static_cast<unsigned char>(text[i]));
  if (dirty) {
    cleaned = Escape(text, kMaxLineBytes);
    // The view now points into cleaned, which must outlive the hook call. A hook that keeps the
    // text has to copy it.
    text = cleaned;
  }
  LogState& s = State();
  if (s.echo) {
    std::fprintf(stderr, "[%s] %.*s\n", level == LogLevel::Info ? "info" : "error",
                 static_cast<int>(text.size()), text.data());
  }
  // A hook that logs must not recurse into itself.
  if (s.hook && !s.inHook) {
    // Lines logged by the hook still reach standard error, but not the hook.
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

// "{1}-{0}" with "a" and "b" gives "b-a". Braces that are empty, hold non-digits or exceed the
// arguments stay as written.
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
          // Continues after the brace, so inserted text is not searched for placeholders.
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
