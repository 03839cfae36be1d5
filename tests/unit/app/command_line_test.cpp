// The command line: good arguments, and bad ones answered with one bounded, escaped line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace {

TEST(CommandLine, GoodArgumentsAreRead) {
  app::ParseResult r = app::ParseCommandLine({"--data-dir", "/tmp/d", "--lang", "de", "--seed", "42", "--size", "720x1280",
                                              "--headless", "--frames", "10", "--screenshot", "x.png", "--ad-fill", "50"});
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.options.dataDir, "/tmp/d");
  EXPECT_EQ(r.options.lang, "de");
  EXPECT_EQ(*r.options.seed, 42u);
  EXPECT_EQ(r.options.width, 720);
  EXPECT_EQ(r.options.height, 1280);
  EXPECT_EQ(r.options.frames, 10);
  EXPECT_EQ(r.options.adFill, 50);
}

// An error line quotes the argument, but never more than a few hundred characters of it and
// never a raw control character (a terminal escape, a line break that forges a second line).
TEST(CommandLine, BadArgumentsGiveOneBoundedEscapedLine) {
  struct Case {
    std::vector<std::string> args;
    std::string part;
  } cases[] = {
      {{"--size", "12"}, "--size expects"},
      {{"--seed", "-1"}, "--seed expects"},
      {{"--frames"}, "--frames needs a value"},
      {{"--render", "fast"}, "--render expects"},
      {{"--bogus\n[error] forged\x1b[2J"}, "unknown argument '--bogus\\n[error] forged\\x1b[2J'"},
      {{"--lang", std::string(100000, 'a')}, "... (100000 bytes)"},
      {{std::string(5000, 'z')}, "(5000 bytes)"},
      {{"--seed", std::string(3000, '\x16')}, "\\x16\\x16"},  // escapes count towards the bound
  };
  for (const Case& k : cases) {
    app::ParseResult r = app::ParseCommandLine(k.args);
    EXPECT_NE(r.error.find(k.part), std::string::npos) << r.error;
    EXPECT_LT(r.error.size(), 400u) << k.part;
    for (char c : r.error) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20) << k.part;
  }
}

}  // namespace
