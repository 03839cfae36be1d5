/*
 * Turns the argument list into an Options value or a one-line error, and builds the version and
 * help texts. The parser walks the arguments once from left to right; a recognised flag either
 * sets a switch or takes the argument after it as its value. The first error ends the walk. Rules
 * that involve several options are checked only after an error-free walk, so the order of the
 * flags does not matter to them. After an error the options read so far stay in the result, so
 * look at the error before using them.
 */
#include "app/CommandLine.h"

#include <charconv>

#include "platform/Log.h"

namespace app {

namespace {
// An argument quoted in an error line: a few hundred characters at most, control characters
// escaped, so a hostile argument cannot flood or forge the terminal.
std::string Arg(const std::string& s) { return platform::Log::Excerpt(s, 200); }

// True only if the whole of s is a decimal integer from lo to hi. from_chars skips no spaces and
// takes no plus sign, "12px" fails because p stops before e, and overflow is reported through ec.
// An out-of-range number is still written to out, so use out only on success.
bool ParseInt(const std::string& s, long long lo, long long hi, long long& out) {
  if (s.empty()) return false;
  const char* b = s.data();
  const char* e = b + s.size();
  auto [p, ec] = std::from_chars(b, e, out);
  return ec == std::errc() && p == e && out >= lo && out <= hi;
}
}  // namespace

// The walk starts at index 0, so args must not include the program name. A repeated flag
// overwrites its earlier value, and --help does not end the walk: an unknown argument after it is
// still an error.
ParseResult ParseCommandLine(const std::vector<std::string>& args) {
  ParseResult r;
  Options& o = r.options;
  // Takes i by reference and moves it onto the value, so the loop's own ++i then steps past it.
  // The value may itself look like a flag: "--data-dir --headless" names a folder "--headless".
  auto need = [&](size_t& i, const std::string& flag) -> const std::string* {
    if (i + 1 >= args.size()) {
      r.error = flag + " needs a value";
      return nullptr;
    }
    return &args[++i];
  };
  for (size_t i = 0; i < args.size() && r.error.empty(); ++i) {
    const std::string& a = args[i];
    long long v = 0;
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--automation") {
      o.automation = true;
    } else if (a == "--data-dir") {
      if (auto* s = need(i, a)) {
        if (s->empty()) r.error = "--data-dir needs a folder";
        else o.dataDir = *s;
      }
    } else if (a == "--lang") {
      if (auto* s = need(i, a)) {
        // Checks the form only: "xx" passes although the help text does not list it.
        bool ok = s->size() >= 2 && s->size() <= 8;
        for (char c : *s) ok = ok && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_');
        if (!ok) r.error = "--lang expects a language code such as en or DE, got " + Arg(*s);
        else o.lang = *s;
      }
    } else if (a == "--seed") {
      if (auto* s = need(i, a)) {
        // Parsed apart from ParseInt to cover the full unsigned 64-bit range; from_chars rejects a
        // minus sign for an unsigned type.
        unsigned long long u = 0;
        auto [p, ec] = std::from_chars(s->data(), s->data() + s->size(), u);
        if (s->empty() || ec != std::errc() || p != s->data() + s->size()) r.error = "--seed expects a non-negative integer, got " + Arg(*s);
        else o.seed = u;
      }
    } else if (a == "--size") {
      if (auto* s = need(i, a)) {
        // "540x960" splits at index 3 into "540" and "960". "540x" leaves an empty height, which
        // ParseInt refuses, and "1x2x3" fails on "2x3".
        size_t x = s->find('x');
        long long w = 0, h = 0;
        if (x == std::string::npos || !ParseInt(s->substr(0, x), 64, 8192, w) || !ParseInt(s->substr(x + 1), 64, 8192, h))
          r.error = "--size expects WIDTHxHEIGHT in pixels (64 to 8192), got " + Arg(*s);
        else {
          o.width = static_cast<int>(w);
          o.height = static_cast<int>(h);
          o.sizeGiven = true;
        }
      }
    } else if (a == "--frames") {
      if (auto* s = need(i, a)) {
        if (!ParseInt(*s, 0, 100000000, v)) r.error = "--frames expects a frame count, got " + Arg(*s);
        else o.frames = static_cast<int>(v);
      }
    } else if (a == "--screenshot") {
      if (auto* s = need(i, a)) {
        if (s->empty()) r.error = "--screenshot needs a file name";
        else o.screenshot = *s;
      }
    } else if (a == "--render") {
      if (auto* s = need(i, a)) {
        if (*s == "auto") o.render = RenderMode::Auto;
        else if (*s == "software") o.render = RenderMode::Software;
        else if (*s == "none") o.render = RenderMode::None;
        else r.error = "--render expects auto, software or none, got " + Arg(*s);
      }
    } else if (a == "--ad-fill") {
      if (auto* s = need(i, a)) {
        if (!ParseInt(*s, 0, 100, v)) r.error = "--ad-fill expects a percentage from 0 to 100, got " + Arg(*s);
        else o.adFill = static_cast<int>(v);
      }
    } else {
      r.error = "unknown argument " + Arg(a) + " (try --help)";
    }
  }
  // These two checks wait until all flags are known. Each tests for an empty error first, so the
  // earliest message is kept.
  if (r.error.empty() && !o.screenshot.empty() && !o.headless && !o.automation)
    r.error = "--screenshot needs --headless";
  if (r.error.empty() && o.screenshot.size() && o.render == RenderMode::None)
    r.error = "--screenshot cannot be used with --render none";
  return r;
}

std::string VersionText() { return std::string("blockpuzzle ") + BP_VERSION; }

// Written by hand: a new flag, or a changed default in Options such as 540x960 or 100, has to be
// repeated here.
std::string HelpText() {
  return
      "Usage: blockpuzzle [options]\n"
      "A block-placement puzzle game for portrait screens.\n"
      "\n"
      "Options:\n"
      "  --data-dir DIR        keep saved games and settings in DIR (default: the user data folder)\n"
      "  --lang CODE           play in this language (en, fr, de, it, ja, ko, pt, ru, es, sv, tr)\n"
      "                        instead of the device language\n"
      "  --seed N              seed the random generator so that a run repeats exactly\n"
      "  --size WxH            window (or headless screen) size in pixels, default 540x960\n"
      "  --headless            run without a window, on virtual time (1/60 s per frame)\n"
      "  --frames N            run N frames, then quit (in a window: N presented frames)\n"
      "  --screenshot FILE     with --headless: write the last frame to FILE as PNG\n"
      "  --automation          read JSON commands on standard input, answer on standard output\n"
      "                        (virtual time; see the README for the commands)\n"
      "  --render MODE         auto (hardware when available), software, or none (no drawing)\n"
      "  --ad-fill PERCENT     share of ad requests the demo ad network fills (default 100)\n"
      "  --version             print the version and exit\n"
      "  --help                print this help and exit\n";
}

}  // namespace app
