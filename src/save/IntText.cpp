/*
 * Trims white space, strips one sign by hand and leaves the digits to from_chars, which must
 * consume the whole rest; any failure gives defaultResult, so a caller can't tell it from a stored
 * value equal to that default.
 */
#include "save/IntText.h"

#include <cctype>
#include <charconv>
#include <limits>

namespace save {

int TryParseInt(std::string_view s, int defaultResult) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  if (b == e) return defaultResult;
  std::string_view t = s.substr(b, e - b);
  bool neg = false;
  if (t.front() == '+' || t.front() == '-') {
    neg = t.front() == '-';
    t.remove_prefix(1);
    if (t.empty()) return defaultResult;
  }
  // One sign at most: from_chars would take a second '-' ("+-5"), and "--5" is no number.
  if (!std::isdigit(static_cast<unsigned char>(t.front()))) return defaultResult;
  // Read in 64 bits and negated before the range check, so "-2147483648" passes while "2147483648"
  // gives the default.
  long long v = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || p != t.data() + t.size()) return defaultResult;
  if (neg) v = -v;
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return defaultResult;
  return static_cast<int>(v);
}

}  // namespace save
