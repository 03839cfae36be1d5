#include "platform/render/LineBreak.h"

#include <algorithm>

#include "platform/render/FontSet.h"

namespace platform::linebreak {

namespace {

bool IsSpace(char32_t c) { return c == ' ' || c == '\t'; }

// Scripts written without spaces: a line may break between any two of their characters.
bool IsBreakAnywhere(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
         (c >= 0x3000 && c <= 0x303F) || IsMarker(c);
}

bool IsHiragana(char32_t c) { return c >= 0x3041 && c <= 0x309F; }

// Punctuation after which a phrase ends (the closing brackets and the stops).
bool EndsPhrase(char32_t c) {
  switch (c) {
    case ',': case '.': case '!': case '?': case ':': case ';': case ')': case ']': case '}':
    case 0x3001: case 0x3002: case 0xFF0C: case 0xFF0E: case 0xFF01: case 0xFF1F: case 0xFF09: case 0xFF1A:
    case 0xFF1B: case 0x300D: case 0x300F: case 0x3011: case 0x3015: case 0x3009: case 0x300B: case 0x2026:
    case 0xFF3D: case 0xFF5D: case 0x3017: case 0x3019: case 0x301B: case 0xFF61: case 0xFF63: case 0xFF64:
      return true;
    default:
      return false;
  }
}

// Whether a line may break well between `prev` (the last character of a unit) and `next` (the
// first of the unit after it, with nothing between them).
bool IsPhraseBoundary(char32_t prev, char32_t next) {
  if (EndsPhrase(prev) || IsNoLineEnd(next)) return true;
  if (IsHiragana(prev) && !IsHiragana(next)) return true;  // "…を|消す", "…は|1手"
  return !IsBreakAnywhere(prev) && !IsBreakAnywhere(next);
}

char32_t Peek(std::string_view s, size_t i, size_t* next = nullptr) {
  size_t j = i;
  char32_t c = NextCodePoint(s, j);
  if (next) *next = j;
  return c;
}

char32_t LastCodePoint(std::string_view s, size_t b, size_t e) {
  size_t last = b;
  for (size_t j = b; j < e;) {
    last = j;
    Peek(s, j, &j);
  }
  return Peek(s, last);
}

// The greedy fill of units [from, to) at `limit`, widths from `width(i, j)` (units i to j
// inclusive); calls `line(i, j, w)` for each line. A line that would end inside a phrase ends
// at the last phrase boundary on it instead, when there is one.
template <class Width, class Emit>
void Greedy(const std::vector<Unit>& u, float limit, Width&& width, Emit&& line) {
  const size_t n = u.size();
  size_t k = 0;
  while (k < n) {
    float w = width(k, k);
    size_t j = k + 1;
    size_t hard = k;  // the last unit index j > k before which the line may break well
    float hardW = w;
    while (j < n) {
      const float w2 = width(k, j);
      if (w2 > limit || w > limit) break;
      if (!u[j].soft) {
        hard = j;
        hardW = w;
      }
      w = w2;
      ++j;
    }
    if (j < n && u[j].soft && hard > k) {
      j = hard;
      w = hardW;
    }
    line(k, j - 1, w);
    k = j;
  }
}

}  // namespace

bool IsMarker(char32_t c) { return c >= kMarkerBase && c < kMarkerBase + kMaxMarkers; }

// Characters that never start a line: closing brackets and punctuation, small kana, the long
// vowel mark and the iteration marks.
bool IsNoLineStart(char32_t c) {
  if (EndsPhrase(c)) return true;
  if (c >= 0x31F0 && c <= 0x31FF) return true;  // small katakana for Ainu
  if (c >= 0xFF67 && c <= 0xFF70) return true;  // half-width small kana and long vowel mark
  switch (c) {
    case 0x2019: case 0x201D: case 0x00BB: case 0x203C: case 0x2047: case 0x2048: case 0x2049:
    case 0x30FC: case 0x3005: case 0x30FB: case 0x301C: case 0x30A0: case 0x309D: case 0x309E:
    case 0x30FD: case 0x30FE: case 0x301F:
    case 0x3041: case 0x3043: case 0x3045: case 0x3047: case 0x3049: case 0x3063: case 0x3083:
    case 0x3085: case 0x3087: case 0x308E: case 0x3095: case 0x3096:
    case 0x30A1: case 0x30A3: case 0x30A5: case 0x30A7: case 0x30A9: case 0x30C3: case 0x30E3:
    case 0x30E5: case 0x30E7: case 0x30EE: case 0x30F5: case 0x30F6:
      return true;
    default:
      return false;
  }
}

// Characters that never end a line (opening brackets and quotes).
bool IsNoLineEnd(char32_t c) {
  switch (c) {
    case '(': case '[': case '{': case 0x2018: case 0x201C: case 0x00AB:
    case 0x300C: case 0x300E: case 0x3010: case 0x3014: case 0x3008: case 0x300A: case 0xFF08:
    case 0xFF3B: case 0xFF5B: case 0x3016: case 0x3018: case 0x301A: case 0x301D: case 0xFF62:
      return true;
    default:
      return false;
  }
}

void Units(std::string_view s, size_t pb, size_t pe, std::vector<Unit>& out) {
  // An inline icon stays with the word after it: it labels that word ("(coin) 120").
  size_t iconAt = std::string_view::npos;  // start of a unit ending in an icon, not yet pushed
  size_t prevEnd = std::string_view::npos;   // end of the last unit pushed
  char32_t prevLast = 0;
  auto push = [&](size_t ub, size_t ue) {
    Unit unit{ub, ue, false};
    if (prevEnd == ub) unit.soft = !IsPhraseBoundary(prevLast, Peek(s, ub));
    out.push_back(unit);
    prevEnd = ue;
    prevLast = LastCodePoint(s, ub, ue);
  };
  size_t i = pb;
  while (i < pe) {
    size_t next;
    char32_t c = Peek(s, i, &next);
    if (IsSpace(c)) {
      i = next;
      continue;
    }
    size_t ub = i, ue = next;
    bool glue = IsNoLineEnd(c);
    if (IsBreakAnywhere(c) && !glue) {
      // one character, plus what may not start the next line
    } else {
      // a word: up to a space or a character of a no-space script
      while (ue < pe) {
        size_t nn;
        char32_t d = Peek(s, ue, &nn);
        if (IsSpace(d) || (IsBreakAnywhere(d) && !IsNoLineStart(d) && !glue)) break;
        glue = IsNoLineEnd(d);
        ue = nn;
      }
    }
    while (ue < pe) {
      size_t nn;
      char32_t d = Peek(s, ue, &nn);
      if (!IsNoLineStart(d)) break;
      ue = nn;
    }
    i = ue;
    if (iconAt != std::string_view::npos) {
      ub = iconAt;
      iconAt = std::string_view::npos;
    }
    if (IsMarker(LastCodePoint(s, ub, ue)) && ue < pe) {
      iconAt = ub;
      continue;
    }
    push(ub, ue);
  }
  if (iconAt != std::string_view::npos) push(iconAt, i);  // an icon at the end: a unit of its own
}

bool Fill(std::string_view text, const std::vector<Unit>& units, float limit, bool breakWords, bool balance,
          Measure& measure, Scratch& scratch, std::vector<Line>& lines) {
  const size_t first = lines.size();
  bool fits = true;
  // Units wider than the limit get lines of their own (cut between characters with breakWords).
  std::vector<Unit>& u = scratch.units;
  u.clear();
  for (const Unit& unit : units) {
    if (!breakWords || measure.Width(unit.begin, unit.end) <= limit) {
      u.push_back(unit);
      continue;
    }
    // Cut between characters, at least one a line; the pieces are units of their own.
    size_t lb = unit.begin;
    bool firstPiece = true;
    while (lb < unit.end) {
      size_t cut = lb;
      for (size_t j = lb; j < unit.end;) {
        size_t nn;
        Peek(text, j, &nn);
        if (measure.Width(lb, nn) > limit && j > lb) break;
        cut = nn;
        j = nn;
      }
      u.push_back({lb, cut, firstPiece ? unit.soft : false});
      firstPiece = false;
      lb = cut;
    }
  }
  auto exact = [&](size_t i, size_t j) { return measure.Width(u[i].begin, u[j].end); };
  Greedy(u, limit, exact, [&](size_t i, size_t j, float w) {
    lines.push_back({u[i].begin, u[j].end, w});
    if (w > limit) fits = false;
  });
  const size_t count = lines.size() - first;
  if (!balance || !fits || count < 2 || count > 6) return fits;

  // The narrowest limit that keeps the line count, found on widths taken from the
  // paragraph's start (so a unit's width and the space before it are measured once).
  const size_t n = u.size();
  std::vector<float>& xs = scratch.starts;
  std::vector<float>& xe = scratch.ends;
  xs.resize(n);
  xe.resize(n);
  const size_t p0 = u[0].begin;
  float widest = 0;
  for (size_t k = 0; k < n; ++k) {
    xs[k] = k == 0 ? 0.f : measure.Width(p0, u[k].begin);
    xe[k] = measure.Width(p0, u[k].end);
    widest = std::max(widest, xe[k] - xs[k]);
  }
  auto approx = [&](size_t i, size_t j) { return xe[j] - xs[i]; };
  auto linesAt = [&](float l) {
    size_t c = 0;
    Greedy(u, l, approx, [&](size_t, size_t, float) { ++c; });
    return c;
  };
  float lo = std::max(widest, xe[n - 1] / static_cast<float>(count)), hi = limit;
  if (linesAt(hi) != count) return fits;  // the approximation disagrees: keep the plain fill
  for (int step = 0; step < 16 && hi - lo > 0.5f; ++step) {
    const float mid = (lo + hi) * 0.5f;
    if (linesAt(mid) <= count) hi = mid;
    else lo = mid;
  }
  // Laid out again with exact widths at that limit; kept only with the same line count.
  std::vector<Line>& balanced = scratch.lines;
  balanced.clear();
  bool ok = true;
  const float narrow = std::min(limit, hi + 0.5f);
  Greedy(u, narrow, exact, [&](size_t i, size_t j, float w) {
    balanced.push_back({u[i].begin, u[j].end, w});
    if (w > narrow) ok = false;
  });
  if (ok && balanced.size() == count) {
    lines.resize(first);
    lines.insert(lines.end(), balanced.begin(), balanced.end());
  }
  return fits;
}

}  // namespace platform::linebreak
