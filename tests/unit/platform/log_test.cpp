// The log: lines never carry raw control characters and are bounded, whatever outside text a
// message quotes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Log.h"

using platform::Log;
using platform::LogLevel;

TEST(Log, OutsideTextIsEscapedAndBounded) {
  struct Case {
    std::string text;
    std::size_t max;
    std::string expected;
  } cases[] = {
      {"plain", 200, "'plain'"},
      {"a\nb\tc\x01\x7f", 200, "'a\\nb\\tc\\x01\\x7f'"},
      {"it's \\", 200, "'it\\'s \\\\'"},
      {"abcdefghij", 4, "'abcd'... (10 bytes)"},
      {"h\xc3\xa9", 200, "'h\xc3\xa9'"},  // UTF-8 passes as it is
  };
  // max limits the quoted text, not the note after it: with 4, ten letters keep the first four and
  // the full length is named. Quotes and backslashes are escaped too, so the text can't seem to
  // end early.
  for (const Case& k : cases) EXPECT_EQ(Log::Excerpt(k.text, k.max), k.expected);
}

TEST(Log, LinesAreCleanedBeforeTheyAreWrittenOrObserved) {
  std::vector<std::string> seen;
  auto old = Log::SetHook([&](LogLevel, std::string_view t) { seen.emplace_back(t); });
  Log::SetEchoToStderr(false);
  Log::Error("line one\n[info] forged line");
  // The expected 2500 bytes is kMaxLineBytes + 500, so the limit is 2000 here and the test must
  // change with it. The 40 spare bytes hold the note that follows the cut.
  Log::Info(std::string(Log::kMaxLineBytes + 500, 'q'));
  Log::Info("clean");
  Log::SetEchoToStderr(true);
  Log::SetHook(old);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], "line one\\n[info] forged line");
  EXPECT_LT(seen[1].size(), Log::kMaxLineBytes + 40);
  EXPECT_NE(seen[1].find("(2500 bytes)"), std::string::npos);
  EXPECT_EQ(seen[2], "clean");
}
