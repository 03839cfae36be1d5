/*
 * Picks the font file for a text by testing each family's code point ranges against the decoded
 * characters. Families are tried in the order they were added, so that order is their priority and
 * the last one serves texts that none covers. Loading appends to the list. Choose returns
 * references into it, which adding another family can invalidate.
 */
#include "platform/render/FontSet.h"

#include <pugixml.hpp>

#include <cstdlib>
#include <filesystem>

#include "platform/Log.h"

namespace platform {

// Needs i < s.size(). A sequence cut short leaves i on the byte that broke it, so that byte is
// decoded next.
char32_t NextCodePoint(std::string_view s, size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i++]);
  if (c < 0x80) return c;
  // Lead bytes C2-DF, E0-EF and F0-F4 start two, three and four bytes; every other byte here
  // (a stray continuation, C0, C1, F5-FF) is invalid on its own.
  const int extra = c >= 0xC2 && c <= 0xDF ? 1 : (c >> 4) == 0xE ? 2 : c >= 0xF0 && c <= 0xF4 ? 3 : -1;
  if (extra < 0) return 0xFFFD;
  // The mask keeps the lead byte's payload bits: for E2 82 AC, extra is 2, E2 & 0F gives 2, and
  // the loop makes 82, then 20AC.
  char32_t cp = c & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not characters.
  constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kLeast[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return 0xFFFD;
  return cp;
}

void FontSet::LoadFromXml(std::string_view xmlText) {
  pugi::xml_document doc;
  if (!doc.load_buffer(xmlText.data(), xmlText.size())) {
    Log::Error("fonts.xml is not well-formed; using DejaVu Sans only");
    return;
  }
  for (pugi::xml_node f : doc.child("Fonts").children("Family")) {
    Family fam;
    fam.name = f.attribute("name").as_string();
    fam.regular = f.attribute("regular").as_string();
    fam.bold = f.attribute("bold").as_string(fam.regular.c_str());
    // With an error code, exists() returns false instead of throwing, so an unreadable path counts
    // as missing.
    std::error_code ec;
    if (!std::filesystem::exists(fam.regular, ec)) {
      Log::Error("Font file missing: " + fam.regular + " (family " + fam.name + ")");
      continue;
    }
    if (!std::filesystem::exists(fam.bold, ec)) fam.bold = fam.regular;
    for (pugi::xml_node r : f.children("Range")) {
      auto from = static_cast<char32_t>(std::strtoul(r.attribute("from").as_string("0"), nullptr, 16));
      auto to = static_cast<char32_t>(std::strtoul(r.attribute("to").as_string("0"), nullptr, 16));
      if (to >= from) fam.ranges.emplace_back(from, to);
    }
    families_.push_back(std::move(fam));
  }
}

const std::string& FontSet::Choose(std::string_view utf8, bool bold) const {
  if (families_.empty()) return fallback_;
  for (const Family& f : families_) {
    bool all = true;
    for (size_t i = 0; i < utf8.size() && all;) {
      char32_t cp = NextCodePoint(utf8, i);
      // A family without ranges accepts everything; spaces and newlines never rule one out.
      bool in = f.ranges.empty() || cp == '\n' || cp == ' ';
      for (auto& r : f.ranges)
        if (cp >= r.first && cp <= r.second) { in = true; break; }
      all = in;
    }
    if (all) return bold ? f.bold : f.regular;
  }
  const Family& last = families_.back();
  return bold ? last.bold : last.regular;
}

}  // namespace platform
