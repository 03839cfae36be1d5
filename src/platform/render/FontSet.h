// Fonts as data: families listed in assets/fonts.xml, each with a regular and a bold file
// and the scripts it covers. A label takes the first family that covers every character of
// its text, so a Korean language name in an English list still renders without missing
// glyphs.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

class FontSet {
 public:
  struct Family {
    std::string name;
    std::string regular, bold;                         // absolute font file paths
    std::vector<std::pair<char32_t, char32_t>> ranges;  // covered code points (inclusive)
  };

  // Reads assets/fonts.xml; on failure falls back to DejaVu Sans at its Debian path.
  void LoadFromXml(std::string_view xmlText);
  void Add(Family f) { families_.push_back(std::move(f)); }
  // Font file for a text (UTF-8).
  const std::string& Choose(std::string_view utf8, bool bold) const;
  const std::vector<Family>& Families() const { return families_; }

 private:
  std::vector<Family> families_;
  std::string fallback_ = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
};

// Decodes one UTF-8 code point at `i` (advancing it); invalid bytes give U+FFFD.
char32_t NextCodePoint(std::string_view s, size_t& i);

}  // namespace platform
