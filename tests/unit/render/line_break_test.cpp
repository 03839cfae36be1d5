// Line breaking apart from any font: every character one unit wide, so each case reads as a
// box of so many characters.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/render/FontSet.h"
#include "platform/render/LineBreak.h"

namespace {

using namespace platform::linebreak;

struct CharWidth final : Measure {
  std::string_view text;
  explicit CharWidth(std::string_view t) : text(t) {}
  float Width(size_t b, size_t e) override {
    float w = 0;
    for (size_t i = b; i < e;) {
      platform::NextCodePoint(text, i);
      w += 1;
    }
    return w;
  }
};

// The lines of `text` in a box `limit` characters wide, joined by "|".
std::string Break(const std::string& text, float limit, bool balance = true, bool breakWords = false,
                  bool* fits = nullptr) {
  std::vector<Unit> units;
  Units(text, 0, text.size(), units);
  CharWidth m(text);
  Scratch scratch;
  std::vector<Line> lines;
  const bool f = Fill(text, units, limit, breakWords, balance, m, scratch, lines);
  if (fits) *fits = f;
  std::string out;
  for (const Line& l : lines) {
    if (!out.empty()) out += "|";
    out += text.substr(l.begin, l.end - l.begin);
  }
  return out;
}

struct Case {
  const char* what;
  std::string text;
  float limit;
  std::string lines;
};

TEST(LineBreak, JapaneseBreaksBetweenPhrasesAndKeepsTheKinsokuRules) {
  const Case cases[] = {
      // A line that would end inside "延長しよう。" ends before the phrase instead.
      {"phrase kept whole", "ラインを消して時間を延長しよう。", 14, "ラインを消して時間を|延長しよう。"},
      {"phrase kept whole", "縦の列をすべて埋めて消そう！", 12, "縦の列をすべて埋めて|消そう！"},
      {"phrase kept whole", "爆発する前に爆弾を消そう", 10, "爆発する前に爆弾を|消そう"},
      // Small kana, the long vowel mark and closing punctuation never start a line.
      {"small kana", "ジャンプ", 1, "ジャ|ン|プ"},
      {"long vowel", "カード", 1, "カー|ド"},
      {"closing bracket", "「はい」です", 3, "「は|い」|です"},
      {"stop after a phrase", "はい。いいえ。", 4, "はい。|いいえ。"},
      // An opening bracket never ends a line: it goes down with what it opens.
      {"opening bracket", "ああ「いい」", 3, "ああ|「い|い」"},
      // No phrase boundary on the line: a break between any two characters, kinsoku kept.
      {"no boundary fits", "ありがとうございます", 4, "ありがと|うござい|ます"},
  };
  for (const Case& c : cases) EXPECT_EQ(Break(c.text, c.limit, false), c.lines) << c.what << ": " << c.text;
  // Balanced, the lines even out at phrase boundaries too.
  EXPECT_EQ(Break("ラインを消して時間を延長しよう。", 14), "ラインを消して|時間を延長しよう。");
  EXPECT_EQ(Break("縦の列をすべて埋めて消そう！", 12), "縦の列をすべて|埋めて消そう！");
  EXPECT_EQ(Break("爆発する前に爆弾を消そう", 10), "爆発する前に|爆弾を消そう");
}

TEST(LineBreak, ShortParagraphsBalanceTheirLinesInsteadOfLeavingOneWordAlone) {
  const Case cases[] = {
      {"two lines", "Well done! Let’s play!", 18, "Well done!|Let’s play!"},
      {"two lines", "Clear lines to win extra time.", 25, "Clear lines to|win extra time."},
      {"two lines", "Don’t let the clock run out!", 24, "Don’t let the|clock run out!"},
      {"two lines", "one two three four five six", 20, "one two three|four five six"},
      // Never more lines than the plain fill, and never a line wider than the box.
      {"as many lines", "one two three four five six seven", 14, "one two three|four five six|seven"},
      {"one line untouched", "Let’s play!", 30, "Let’s play!"},
      // An icon stays with the word after it.
      {"icon with its number", "Unlock \uE000 120", 8, "Unlock|\uE000 120"},
  };
  for (const Case& c : cases) EXPECT_EQ(Break(c.text, c.limit), c.lines) << c.what << ": " << c.text;
  // The plain fill, for comparison, leaves the word alone.
  EXPECT_EQ(Break("Well done! Let’s play!", 18, false), "Well done! Let’s|play!");
}

TEST(LineBreak, AWordWiderThanTheBoxOverflowsOrIsCutWithBreakWords) {
  bool fits = true;
  EXPECT_EQ(Break("a Supercalifragilistic b", 6, true, false, &fits), "a|Supercalifragilistic|b");
  EXPECT_FALSE(fits);
  EXPECT_EQ(Break("Supercalifragilistic", 6, true, true, &fits), "Superc|alifra|gilist|ic");
  EXPECT_TRUE(fits);
  EXPECT_EQ(Break("", 6), "");
}

}  // namespace
