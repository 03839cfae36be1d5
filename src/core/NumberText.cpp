/*
 * Turns a whole number into the grouped text the player reads and turns such text back into a
 * number. Both directions ask the same helper for the separator, so they agree as long as the
 * language stays the same between writing and reading.
 */
#include "core/NumberText.h"

#include "core/Extentions.h"
#include "core/Ports.h"

namespace game {

namespace {
std::string GroupSeparator() {
  if (ITexts* t = Port<ITexts>()) return t->NumberGroupSeparator();
  return ",";
}
}  // namespace

std::string FormatNumber(long long value) {
  // The magnitude as unsigned, so the most negative value has one too.
  const unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  const std::string digits = std::to_string(magnitude);
  const std::string sep = GroupSeparator();
  std::string out;
  out.reserve(digits.size() + digits.size() / 3 * sep.size() + 1);
  if (value < 0) out.push_back('-');
  for (size_t i = 0; i < digits.size(); ++i) {
    // With 12340, i = 2 leaves three digits to write, so the separator goes before the 3:
    // "12,340".
    if (i > 0 && (digits.size() - i) % 3 == 0) out += sep;
    out.push_back(digits[i]);
  }
  return out;
}

int ParseShownNumber(std::string_view text, int defaultResult) {
  const std::string sep = GroupSeparator();
  std::string plain(text);
  // An empty separator would be found at every position and erase nothing, so the loop would never
  // end.
  if (!sep.empty())
    for (size_t at = plain.find(sep); at != std::string::npos; at = plain.find(sep, at)) plain.erase(at, sep.size());
  return Extentions::TryParseInt(plain, defaultResult);
}

}  // namespace game
