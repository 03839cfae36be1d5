// Line breaking for text labels, apart from any font: a paragraph is cut into units that stay
// together on a line (words; single characters of scripts written without spaces, kept with
// the punctuation that may not start a line and the brackets that may not end one), then the
// units are filled into lines no wider than the box, measured by the caller.
//
// Japanese: a break between two characters of one phrase ("しよ|う") is a poor break; a line
// breaks there only when no phrase boundary (after kana before a kanji or katakana, after
// punctuation, before an opening bracket) fits on it. No line starts with small kana, the
// long vowel mark, closing brackets or punctuation, and none ends with an opening bracket.
//
// Balanced: a paragraph of two to six lines is laid out again at the narrowest width that
// keeps the same number of lines, so the last line is not one word alone ("Well done! Let's /
// play!" becomes "Well done! / Let's play!").
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace platform::linebreak {

// Inline sprites appear in prepared texts as private-use code points from this base.
inline constexpr char32_t kMarkerBase = 0xE000;
inline constexpr int kMaxMarkers = 256;

struct Unit {
  size_t begin = 0, end = 0;  // byte range of the text
  bool soft = false;          // a break before this unit falls inside a phrase
};

struct Line {
  size_t begin = 0, end = 0;  // byte range of the text
  float width = 0;
};

// The width of a byte range of the text, in the same units as the limit.
class Measure {
 public:
  virtual float Width(size_t begin, size_t end) = 0;

 protected:
  ~Measure() = default;
};

// Buffers the fill works in, kept by the caller so that laying out text allocates nothing
// once they have grown.
struct Scratch {
  std::vector<Unit> units;
  std::vector<float> starts, ends;
  std::vector<Line> lines;
};

bool IsMarker(char32_t c);
bool IsNoLineStart(char32_t c);
bool IsNoLineEnd(char32_t c);

// The units of the paragraph [begin, end) of `text` (no newline inside), appended to `out`.
void Units(std::string_view text, size_t begin, size_t end, std::vector<Unit>& out);

// Fills `units` (of one paragraph) into lines no wider than `limit`, appended to `lines`.
// A unit wider than the limit gets a line of its own, or with `breakWords` is cut between
// characters (at least one a line). `balance`: lay a paragraph of 2 to 6 lines out again at
// the narrowest width that keeps its line count. False when a line is wider than the limit.
bool Fill(std::string_view text, const std::vector<Unit>& units, float limit, bool breakWords, bool balance,
          Measure& measure, Scratch& scratch, std::vector<Line>& lines);

}  // namespace platform::linebreak
