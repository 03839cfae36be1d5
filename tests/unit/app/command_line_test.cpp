// The command line parser: every flag with good and bad values, as one table. A bad argument
// gives one error line and the caller exits with code 2, so the error text is checked too; that
// line is bounded and escaped.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace {

using app::Options;
using app::RenderMode;

struct Case {
  std::vector<std::string> args;
  std::string error;                           // "" : accepted; otherwise a part of the error
  std::function<bool(const Options&)> check;   // what the accepted options hold
};

bool Defaults(const Options& o) {
  return o.dataDir.empty() && o.lang.empty() && !o.seed && o.width == 540 && o.height == 960 && !o.sizeGiven &&
         !o.headless && o.frames == -1 && o.screenshot.empty() && !o.automation && o.render == RenderMode::Auto &&
         o.adFill == 100 && !o.version && !o.help;
}

TEST(CommandLine, EveryFlagWithGoodAndBadValues) {
  const std::vector<Case> cases = {
      {{}, "", Defaults},
      {{"--help"}, "", [](const Options& o) { return o.help; }},
      {{"-h"}, "", [](const Options& o) { return o.help; }},
      {{"--version"}, "", [](const Options& o) { return o.version; }},
      {{"--data-dir", "/tmp/x"}, "", [](const Options& o) { return o.dataDir == "/tmp/x"; }},
      {{"--data-dir", ""}, "--data-dir needs a folder", nullptr},
      {{"--data-dir"}, "--data-dir needs a value", nullptr},
      {{"--lang", "de"}, "", [](const Options& o) { return o.lang == "de"; }},
      {{"--lang", "PT-br"}, "", [](const Options& o) { return o.lang == "PT-br"; }},
      {{"--lang", "d"}, "--lang expects a language code", nullptr},
      {{"--lang", "../etc"}, "--lang expects a language code", nullptr},
      {{"--lang", "abcdefghi"}, "--lang expects a language code", nullptr},
      {{"--seed", "0"}, "", [](const Options& o) { return o.seed == 0u; }},
      {{"--seed", "18446744073709551615"}, "", [](const Options& o) { return o.seed == 18446744073709551615ull; }},
      {{"--seed", "-1"}, "--seed expects a non-negative integer", nullptr},
      {{"--seed", "12x"}, "--seed expects a non-negative integer", nullptr},
      {{"--seed", "18446744073709551616"}, "--seed expects a non-negative integer", nullptr},
      {{"--size", "720x1280"}, "", [](const Options& o) { return o.width == 720 && o.height == 1280 && o.sizeGiven; }},
      {{"--size", "64x8192"}, "", [](const Options& o) { return o.width == 64 && o.height == 8192; }},
      {{"--size", "63x100"}, "--size expects WIDTHxHEIGHT", nullptr},
      {{"--size", "100x8193"}, "--size expects WIDTHxHEIGHT", nullptr},
      {{"--size", "720"}, "--size expects WIDTHxHEIGHT", nullptr},
      {{"--size", "x720"}, "--size expects WIDTHxHEIGHT", nullptr},
      {{"--headless", "--frames", "0"}, "", [](const Options& o) { return o.headless && o.frames == 0; }},
      {{"--frames", "-5"}, "--frames expects a frame count", nullptr},
      {{"--frames", "100000001"}, "--frames expects a frame count", nullptr},
      {{"--headless", "--screenshot", "a.png"}, "", [](const Options& o) { return o.screenshot == "a.png"; }},
      {{"--automation", "--screenshot", "a.png"}, "", [](const Options& o) { return o.automation; }},
      {{"--screenshot", "a.png"}, "--screenshot needs --headless", nullptr},
      {{"--headless", "--screenshot", ""}, "--screenshot needs a file name", nullptr},
      {{"--headless", "--render", "none", "--screenshot", "a.png"}, "--screenshot cannot be used with --render none", nullptr},
      {{"--render", "software"}, "", [](const Options& o) { return o.render == RenderMode::Software; }},
      {{"--render", "none"}, "", [](const Options& o) { return o.render == RenderMode::None; }},
      {{"--render", "auto"}, "", [](const Options& o) { return o.render == RenderMode::Auto; }},
      {{"--render", "gpu"}, "--render expects auto, software or none", nullptr},
      {{"--ad-fill", "0"}, "", [](const Options& o) { return o.adFill == 0; }},
      {{"--ad-fill", "101"}, "--ad-fill expects a percentage from 0 to 100", nullptr},
      {{"--ad-fill", "50%"}, "--ad-fill expects a percentage from 0 to 100", nullptr},
      {{"--verbose"}, "unknown argument '--verbose'", nullptr},
      {{"headless"}, "unknown argument 'headless'", nullptr},
      // The first bad argument is the one reported; later ones are not read.
      {{"--seed", "x", "--size", "1x1"}, "--seed expects", nullptr},
      // A value that looks like a flag is still the value.
      {{"--data-dir", "--headless"}, "", [](const Options& o) { return o.dataDir == "--headless" && !o.headless; }},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += " [" + a + "]";
    app::ParseResult r = app::ParseCommandLine(c.args);
    if (c.error.empty()) {
      EXPECT_EQ(r.error, "") << line;
      if (c.check) {
        EXPECT_TRUE(c.check(r.options)) << line;
      }
    } else {
      EXPECT_NE(r.error.find(c.error), std::string::npos) << line << " gave '" << r.error << "'";
      EXPECT_EQ(r.error.find('\n'), std::string::npos) << "one line:" << line;
    }
  }
}

// An error line quotes the argument, but never more than a few hundred characters of it and
// never a raw control character (a terminal escape, a line break that forges a second line).
TEST(CommandLine, BadArgumentsGiveOneBoundedEscapedLine) {
  struct BadCase {
    std::vector<std::string> args;
    std::string part;
  } badCases[] = {
      {{"--size", "12"}, "--size expects"},
      {{"--seed", "-1"}, "--seed expects"},
      {{"--frames"}, "--frames needs a value"},
      {{"--render", "fast"}, "--render expects"},
      {{"--bogus\n[error] forged\x1b[2J"}, "unknown argument '--bogus\\n[error] forged\\x1b[2J'"},
      {{"--lang", std::string(100000, 'a')}, "... (100000 bytes)"},
      {{std::string(5000, 'z')}, "(5000 bytes)"},
      {{"--seed", std::string(3000, '\x16')}, "\\x16\\x16"},  // escapes count towards the bound
  };
  for (const BadCase& k : badCases) {
    app::ParseResult r = app::ParseCommandLine(k.args);
    EXPECT_NE(r.error.find(k.part), std::string::npos) << r.error;
    EXPECT_LT(r.error.size(), 400u) << k.part;
    for (char c : r.error) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20) << k.part;
  }
}

}  // namespace
