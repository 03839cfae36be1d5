// SdlRenderer, text: the text cache, line breaking, shrink-to-fit and rasterisation of
// text items (the layout half of the renderer; drawing a laid-out block is in
// SdlRenderer.cpp).
#include "platform/sdl/SdlRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string_view>

#include "platform/Log.h"
#include "platform/render/FontSet.h"
#include "platform/render/LineBreak.h"
#include "platform/sdl/SdlPixels.h"

namespace platform {

namespace {

using sdlpx::RoundTo;

// Bounds box sides, line skips and block sides in pixels. TextHash relies on such bounds, because
// it packs several sizes into one 64-bit word.
constexpr int kMaxTextTexture = 4096;
constexpr int kMaxFontPixels = 1024;
// Inline sprite tags become private-use code points U+E000 + index in the prepared text.
constexpr char32_t kMarkerBase = linebreak::kMarkerBase;
// Valid tag indices run from 0 to one below this; PrepareText leaves a tag with a larger index in
// the text as it was written.
constexpr int kMaxInlineSprites = linebreak::kMaxMarkers;

// Picks the length from the code point's size and puts six bits in each continuation byte. The
// first sprite marker, U+E000, becomes the three bytes EE 80 80. The value is not checked, so
// callers must pass a valid code point.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

using linebreak::IsMarker;

// Decodes on a copy of the index, so the caller's position stays put; `next` receives the start of
// the following character.
char32_t PeekCodePoint(std::string_view s, size_t i, size_t* next = nullptr) {
  size_t j = i;
  char32_t c = NextCodePoint(s, j);
  if (next) *next = j;
  return c;
}

// Composites a white-on-transparent glyph surface onto the block (alpha "over"; colour stays
// white so edges do not darken when the texture is blended with straight alpha).
void CompositeAlpha(SDL_Surface* dst, SDL_Surface* src, int x0, int y0) {
  SDL_Surface* s = src;
  // The loop below reads each pixel as one 32-bit word with alpha in the top byte, so other
  // formats are converted to a temporary copy first.
  if (src->format->format != SDL_PIXELFORMAT_ARGB8888) {
    s = SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!s) return;
  }
  SDL_LockSurface(s);
  SDL_LockSurface(dst);
  for (int y = 0; y < s->h; ++y) {
    // Rows and columns outside the block are skipped. y0 can be negative, for instance when a
    // fallback font on the first line has a larger ascent than the chosen font.
    int dy = y0 + y;
    if (dy < 0 || dy >= dst->h) continue;
    auto* sp = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    auto* dp = reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst->pixels) + dy * dst->pitch);
    for (int x = 0; x < s->w; ++x) {
      int dx = x0 + x;
      if (dx < 0 || dx >= dst->w) continue;
      Uint32 sa = sp[x] >> 24;
      if (sa == 0) continue;
      Uint32 da = dp[dx] >> 24;
      // Adding 127 rounds the division to nearest. Two half-covered pixels, 128 over 128, give 128
      // + 16383 / 255 = 192, and the sum cannot pass 255.
      Uint32 a = sa + (da * (255 - sa) + 127) / 255;
      dp[dx] = (a << 24) | 0x00FFFFFFu;
    }
  }
  SDL_UnlockSurface(dst);
  SDL_UnlockSurface(s);
  // Frees the converted copy alone; the surface passed in stays with the caller.
  if (s != src) SDL_FreeSurface(s);
}

// The result depends on the order of the calls, so equal values in different fields do not cancel
// out as they would with a plain xor.
std::uint64_t Mix(std::uint64_t h, std::uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  return h;
}

}  // namespace

// ============================================================================================
// [text]
// ============================================================================================

std::uint64_t SdlRenderer::TextHash(const TextItem& t, int px, int minPx, int bw, int bh) {
  // Text and font are dereferenced unchecked, so FindOrBuildText rejects null ones first. Each
  // field hashed here is also compared there; a new field that affects the layout has to be added
  // in both places.
  std::uint64_t h = std::hash<std::string_view>{}(*t.text);
  h = Mix(h, std::hash<std::string_view>{}(*t.fontFile));
  // The sizes sit side by side without overlap: px and minPx are at most 1024 and take 16 bits
  // each, and the box width starts at bit 32.
  h = Mix(h, static_cast<std::uint64_t>(px) | (static_cast<std::uint64_t>(minPx) << 16) | (static_cast<std::uint64_t>(bw) << 32));
  h = Mix(h, static_cast<std::uint64_t>(bh) | (static_cast<std::uint64_t>(t.halign) << 32) | (static_cast<std::uint64_t>(t.valign) << 40) |
                 (static_cast<std::uint64_t>(t.wrap) << 48));
  std::uint32_t ls;
  // Hashes the bit pattern of the spacing, so even slightly different spacings lead to separate
  // entries.
  std::memcpy(&ls, &t.lineSpacing, sizeof ls);
  h = Mix(h, ls);
  // Sprites count by address and in order. A null list and an empty one hash alike, which matches
  // the comparison in FindOrBuildText.
  if (t.inlineSprites)
    for (Sprite s : *t.inlineSprites) h = Mix(h, reinterpret_cast<std::uintptr_t>(s));
  return h;
}

SdlRenderer::TextEntry* SdlRenderer::FindOrBuildText(const TextItem& t) {
  // The one case that returns null; a text that fails to build still gets an entry.
  if (!t.text || !t.fontFile) return nullptr;
  // Sizes are made whole and bounded before hashing and comparing, so requests that differ by less
  // than a pixel can share an entry. A minPx of 0 means no shrinking, and px is the upper bound
  // for minPx.
  const int px = RoundTo(t.pixelSize, 1, kMaxFontPixels);
  const int minPx = t.minPixelSize > 0 ? RoundTo(t.minPixelSize, 1, px) : 0;
  const int bw = RoundTo(t.boxPixels.x, 1, kMaxTextTexture);
  const int bh = RoundTo(t.boxPixels.y, 1, kMaxTextTexture);
  const std::uint64_t h = TextHash(t, px, minPx, bw, bh);
  // Different texts may share a hash, so every candidate is compared field by field before it
  // counts as a hit.
  auto [first, last] = texts_.equal_range(h);
  for (auto it = first; it != last; ++it) {
    TextEntry& e = *it->second;
    if (e.pixelSize == px && e.minPixelSize == minPx && e.boxW == bw && e.boxH == bh && e.halign == t.halign &&
        e.valign == t.valign && e.wrap == t.wrap && e.lineSpacing == t.lineSpacing && e.text == *t.text &&
        e.font == *t.fontFile && (t.inlineSprites ? e.sprites == *t.inlineSprites : e.sprites.empty())) {
      e.lastUsed = frameNo_;
      return &e;
    }
  }
  auto e = std::make_unique<TextEntry>();
  e->text = *t.text;
  e->font = *t.fontFile;
  e->pixelSize = px;
  e->minPixelSize = minPx;
  e->boxW = bw;
  e->boxH = bh;
  e->halign = t.halign;
  e->valign = t.valign;
  e->wrap = t.wrap;
  e->lineSpacing = t.lineSpacing;
  if (t.inlineSprites) e->sprites = *t.inlineSprites;
  e->lastUsed = frameNo_;
  ++stats_.textRasterisations;
  // A text that cannot be built (no font) is cached empty too, so it is not retried and
  // logged every frame.
  if (!BuildText(*e)) e->metrics = {};
  // The map holds the entry through a unique_ptr, so the returned pointer stays good while other
  // texts are added.
  return texts_.emplace(h, std::move(e))->second.get();
}

// Measuring does the full build, texture included, so drawing the same item afterwards is a cache
// hit. An empty text with a usable font counts as one line and returns true.
bool SdlRenderer::MeasureText(const TextItem& item, TextMetrics& out) {
  TextEntry* e = FindOrBuildText(item);
  if (!e) return false;
  out = e->metrics;
  return e->metrics.lines > 0;
}

// Null does not always mean failure: a text made of inline sprites alone has metrics but no
// texture.
SDL_Texture* SdlRenderer::TextTextureFor(const TextItem& item) {
  TextEntry* e = FindOrBuildText(item);
  return e ? e->tex : nullptr;
}

// There is one handle per file, resized in place. A handle obtained earlier therefore changes size
// when the same file is requested at another size, and callers must ask again before relying on a
// size.
TTF_Font* SdlRenderer::Font(const std::string& file, int size) {
  auto it = fonts_.find(file);
  if (it == fonts_.end()) {
    TTF_Font* f = TTF_OpenFont(file.c_str(), size);
    if (!f) Log::Error("Cannot open font " + file + ": " + TTF_GetError());
    // A font that failed to open is stored as null, so the open is neither retried nor logged
    // again.
    it = fonts_.emplace(file, FontEntry{f, size, 0}).first;
  }
  FontEntry& e = it->second;
  e.lastUsed = frameNo_;
  if (e.font && e.size != size) {
    // The same setting a fresh open at this size makes (size, metrics, an empty glyph cache).
    if (TTF_SetFontSize(e.font, size) != 0) {
      Log::Error("Cannot set font " + file + " to size " + std::to_string(size) + ": " + TTF_GetError());
      return nullptr;
    }
    // Recorded after success only; after a failure the old size remains and the next request tries
    // again.
    e.size = size;
  }
  return e.font;
}

// Rewrites the raw text into prepared_, the string that all later byte offsets refer to. "Get
// <sprite index=3>!" becomes "Get ", the marker U+E003 and "!".
void SdlRenderer::PrepareText(const std::string& in) {
  prepared_.clear();
  size_t i = 0;
  while (i < in.size()) {
    if (in[i] == '<' && in.compare(i, 7, "<sprite") == 0) {
      size_t close = in.find('>', i);
      size_t at = in.find("index=", i);
      // Requires index= to lie before this tag's closing bracket; otherwise the search could pick
      // up the index of a later tag.
      if (close != std::string::npos && at != std::string::npos && at < close) {
        size_t p = at + 6;
        if (p < close && (in[p] == '"' || in[p] == '\'')) ++p;
        int n = 0;
        bool digits = false;
        // Stopping once n reaches the limit keeps a long row of digits from overflowing the int.
        while (p < close && in[p] >= '0' && in[p] <= '9' && n < kMaxInlineSprites) {
          n = n * 10 + (in[p] - '0');
          ++p;
          digits = true;
        }
        if (digits && n < kMaxInlineSprites) {
          AppendUtf8(prepared_, kMarkerBase + static_cast<char32_t>(n));
          i = close + 1;
          continue;
        }
      }
    }
    // Dropping carriage returns makes "\r\n" a single break, since LayoutLines splits on "\n"
    // alone.
    if (in[i] == '\r') {
      ++i;
      continue;
    }
    prepared_ += in[i++];
  }
}

// Tries the primary font, then the fallbacks in list order, and returns to the primary when none
// has the glyph. fallbackSize_ must already equal the primary's size: the list may name the same
// file, and requesting it at another size would resize the primary's handle.
TTF_Font* SdlRenderer::FontFor(TTF_Font* primary, char32_t c) {
  if (c <= ' ' || IsMarker(c) || TTF_GlyphIsProvided32(primary, c)) return primary;
  if (fallbacks_)
    for (const std::string& file : *fallbacks_) {
      TTF_Font* f = Font(file, fallbackSize_);
      if (f && f != primary && TTF_GlyphIsProvided32(f, c)) return f;
    }
  return primary;
}

// Splits a byte range into runs of one font and calls fn(font, begin, end, marker), with marker -1
// for text and a null font for a sprite. "Hi", marker 3, "yo" gives (primary, 0, 2, -1), (null, 2,
// 5, 3) and (primary, 5, 7, -1). Measuring and drawing both go through here, so they split the
// text alike.
template <class Fn>
void SdlRenderer::ForEachRun(TTF_Font* primary, size_t b, size_t e, Fn&& fn) {
  size_t run = b;
  TTF_Font* runFont = primary;
  for (size_t i = b; i < e;) {
    size_t next;
    const char32_t c = PeekCodePoint(prepared_, i, &next);
    if (IsMarker(c)) {
      if (i > run) fn(runFont, run, i, -1);
      fn(nullptr, i, next, static_cast<int>(c - kMarkerBase));
      run = next;
      runFont = primary;
    } else {
      // Spaces stay in the run they are in; other characters may switch to a fallback font.
      TTF_Font* f = c == ' ' ? runFont : FontFor(primary, c);
      if (f != runFont) {
        if (i > run) fn(runFont, run, i, -1);
        run = i;
        runFont = f;
      }
    }
    i = next;
  }
  if (e > run) fn(runFont, run, e, -1);
}

// Adds up the widths of the runs. A sprite is scaled to the line height, so a 64 by 32 sprite at
// height 20 is 40 wide; a missing sprite or one without height takes a square.
float SdlRenderer::MeasureRange(TTF_Font* f, size_t b, size_t e, float spriteH, const std::vector<Sprite>* sprites) {
  float w = 0;
  ForEachRun(f, b, e, [&](TTF_Font* font, size_t rb, size_t re, int marker) {
    if (marker >= 0) {
      Sprite s = sprites && static_cast<size_t>(marker) < sprites->size() ? (*sprites)[static_cast<size_t>(marker)] : nullptr;
      w += s && s->size.y > 0 ? spriteH * s->size.x / s->size.y : spriteH;
      return;
    }
    scratch_.assign(prepared_, rb, re - rb);
    int tw = 0, th = 0;
    if (TTF_SizeUTF8(font, scratch_.c_str(), &tw, &th) == 0) w += static_cast<float>(tw);
  });
  return w;
}

// Fills `lines` with byte ranges into prepared_, which hold until the next PrepareText, and
// returns whether every line fits the width.
bool SdlRenderer::LayoutLines(TTF_Font* f, float boxW, bool wrap, bool breakWords, bool balance,
                              const std::vector<Sprite>* sprites, std::vector<Line>& lines) {
  lines.clear();
  const float spriteH = static_cast<float>(TTF_FontHeight(f));
  // Half a pixel of tolerance keeps fractional sprite widths from failing a line that fits in
  // whole pixels.
  const float limit = boxW + 0.5f;
  struct RangeWidth final : linebreak::Measure {
    SdlRenderer* renderer;
    TTF_Font* font;
    float iconH;
    const std::vector<Sprite>* icons;
    RangeWidth(SdlRenderer* r, TTF_Font* fo, float h, const std::vector<Sprite>* s)
        : renderer(r), font(fo), iconH(h), icons(s) {}
    float Width(size_t b, size_t e) override { return renderer->MeasureRange(font, b, e, iconH, icons); }
  } measure(this, f, spriteH, sprites);
  bool fits = true;
  size_t pb = 0;
  const size_t n = prepared_.size();
  // The <= lets an empty text, or one ending in a newline, still produce its last empty line:
  // "a\n" gives two lines.
  while (pb <= n) {
    size_t pe = prepared_.find('\n', pb);
    if (pe == std::string::npos) pe = n;
    if (!wrap) {
      float w = MeasureRange(f, pb, pe, spriteH, sprites);
      lines.push_back({pb, pe, w});
      fits = fits && w <= limit;
    } else {
      units_.clear();
      linebreak::Units(prepared_, pb, pe, units_);
      // A blank paragraph keeps a line of zero width. Below, Fill stands before the && so that its
      // lines are added even when an earlier paragraph was too wide.
      if (units_.empty()) lines.push_back({pb, pb, 0});
      else fits = linebreak::Fill(prepared_, units_, limit, breakWords, balance, measure, breakScratch_, lines) && fits;
    }
    if (pe >= n) break;
    pb = pe + 1;
  }
  return fits;
}

// Stores the lists without touching texts_, so entries already built keep the glyphs they were
// drawn with.
void SdlRenderer::SetFallbackFonts(std::vector<std::string> regular, std::vector<std::string> bold) {
  fallbackRegular_ = std::move(regular);
  fallbackBold_ = std::move(bold);
}

// Chooses a size, lays out the lines, places the block and rasterises it. It works in shared
// members such as prepared_, lines_ and fallbackSize_, so one build must finish before another
// starts. Returns false when the font or the surface cannot be had.
bool SdlRenderer::BuildText(TextEntry& e) {
  PrepareText(e.text);
  // Characters the chosen font lacks come from the fallback fonts of the same weight.
  const bool isBold = std::find(fallbackBold_.begin(), fallbackBold_.end(), e.font) != fallbackBold_.end() &&
                      std::find(fallbackRegular_.begin(), fallbackRegular_.end(), e.font) == fallbackRegular_.end();
  fallbacks_ = isBold ? &fallbackBold_ : &fallbackRegular_;
  const std::vector<Sprite>* sprites = e.sprites.empty() ? nullptr : &e.sprites;
  const int maxPx = e.pixelSize;
  const int minPx = e.minPixelSize > 0 ? e.minPixelSize : maxPx;
  const float boxW = static_cast<float>(e.boxW), boxH = static_cast<float>(e.boxH);
  const bool shrink = e.minPixelSize > 0;

  // One font height plus a whole-pixel skip for each further line: height 30, skip 36 and three
  // lines make 102.
  auto blockHeight = [&](TTF_Font* f, size_t lines) {
    const int skip = RoundTo(TTF_FontLineSkip(f) * e.lineSpacing, 0, kMaxTextTexture);
    return static_cast<float>(TTF_FontHeight(f)) + static_cast<float>(skip) * static_cast<float>(lines > 0 ? lines - 1 : 0);
  };
  // A trial that overwrites lines_ and leaves the shared font at px, so the final layout has to be
  // redone. Words are not cut here, so a word too wide for the box makes the size fail.
  auto fitsAt = [&](int px) {
    TTF_Font* f = Font(e.font, px);
    fallbackSize_ = px;
    if (!f) return false;
    bool w = LayoutLines(f, boxW, e.wrap, false, false, sprites, lines_);
    return w && blockHeight(f, lines_.size()) <= boxH + 0.5f;
  };

  int px = maxPx;
  if (shrink && minPx < maxPx && !fitsAt(maxPx)) {
    // Largest size that fits; fitting is monotonic in the size for all practical texts.
    int lo = minPx, hi = maxPx - 1, best = minPx;
    // With sizes 10 to 20 where 14 is the largest that fits, 20 fails first, then 14 fits and 17,
    // 16 and 15 are ruled out as needed. If nothing fits, best stays at minPx.
    while (lo <= hi) {
      int mid = (lo + hi) / 2;
      if (fitsAt(mid)) {
        best = mid;
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
    }
    px = best;
  }
  // A one-line text that does not fit even at its smallest size wraps onto more lines where
  // its box has the room, rather than shrinking further or running over.
  bool wrap = e.wrap;
  if (shrink && !wrap && !fitsAt(px)) {
    TTF_Font* at = Font(e.font, px);
    fallbackSize_ = px;
    if (at && LayoutLines(at, boxW, true, false, false, sprites, lines_) && blockHeight(at, lines_.size()) <= boxH + 0.5f)
      wrap = true;
  }
  // Requested again because the trials may have left the shared handle at another size.
  TTF_Font* f = Font(e.font, px);
  if (!f) return false;
  fallbackSize_ = px;
  // The lines drawn: balanced, and words wider than the box cut.
  bool fitsW = LayoutLines(f, boxW, wrap, wrap, wrap, sprites, lines_);
  const int fontH = TTF_FontHeight(f);
  const int skip = RoundTo(TTF_FontLineSkip(f) * e.lineSpacing, 0, kMaxTextTexture);
  // Taken before lines are dropped below, so metrics.fits still reports false for a text that had
  // to be trimmed.
  const bool fitsH = blockHeight(f, lines_.size()) <= boxH + 0.5f;
  // Shrinking to fit never overflows the box vertically: lines that still do not fit go.
  if (shrink)
    while (lines_.size() > 1 && blockHeight(f, lines_.size()) > boxH + 0.5f) lines_.pop_back();

  float maxW = 0;
  for (const Line& l : lines_) maxW = std::max(maxW, l.width);
  // Rounded up so that a fractional width, which sprites can cause, does not lose its last pixel
  // column.
  int blockW = RoundTo(std::ceil(maxW), 0, kMaxTextTexture);
  int blockH = RoundTo(blockHeight(f, lines_.size()), 0, kMaxTextTexture);
  if (shrink) {
    blockW = std::min(blockW, e.boxW);
    blockH = std::min(blockH, e.boxH);
  }
  blockW = std::clamp(blockW, 0, kMaxTextTexture);
  blockH = std::clamp(blockH, 0, kMaxTextTexture);

  // Block placement inside the box (box pixels, y up), on whole pixels.
  float bx = 0, by = 0;
  // Left and bottom keep offset 0. A block of height 40 at the top of a box of height 100 gets y
  // 60; without shrinking, a block larger than its box can get a negative offset.
  if (e.halign == HAlign::Center) bx = std::round((boxW - static_cast<float>(blockW)) * 0.5f);
  else if (e.halign == HAlign::Right) bx = boxW - static_cast<float>(blockW);
  if (e.valign == VAlign::Top) by = boxH - static_cast<float>(blockH);
  else if (e.valign == VAlign::Middle) by = std::round((boxH - static_cast<float>(blockH)) * 0.5f);
  e.metrics.pixelSize = px;
  e.metrics.lines = static_cast<int>(lines_.size());
  e.metrics.block = {bx, by, static_cast<float>(blockW), static_cast<float>(blockH)};
  e.metrics.fits = fitsW && fitsH;
  e.inlineSprites.clear();
  e.tex = nullptr;
  e.texW = blockW;
  e.texH = blockH;
  // An empty text ends here successfully, with its metrics but no texture.
  if (blockW <= 0 || blockH <= 0) return true;

  SDL_Surface* block = SDL_CreateRGBSurfaceWithFormat(0, blockW, blockH, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!block) {
    Log::Error(std::string("Cannot create a text surface: ") + SDL_GetError());
    return false;
  }
  // Transparent white rather than transparent black, so linear filtering does not pull dark colour
  // into the glyph edges.
  SDL_FillRect(block, nullptr, 0x00FFFFFFu);
  const SDL_Color white{255, 255, 255, 255};
  bool drewGlyphs = false;
  for (size_t li = 0; li < lines_.size(); ++li) {
    const Line& l = lines_[li];
    float x = 0;
    // Aligns the line within the block; the block's own place in the box is already in the
    // metrics.
    if (e.halign == HAlign::Center) x = std::round((static_cast<float>(blockW) - l.width) * 0.5f);
    else if (e.halign == HAlign::Right) x = static_cast<float>(blockW) - l.width;
    const int y = static_cast<int>(li) * skip;
    ForEachRun(f, l.begin, l.end, [&](TTF_Font* font, size_t rb, size_t re, int marker) {
      if (marker >= 0) {
        Sprite s = sprites && static_cast<size_t>(marker) < sprites->size() ? (*sprites)[static_cast<size_t>(marker)] : nullptr;
        const float h = static_cast<float>(fontH);
        const float w = s && s->size.y > 0 ? h * s->size.x / s->size.y : h;
        // Sprites are not painted into the block. Their rectangles are kept in block pixels with y
        // counted down from the top, and x moves on to leave the gap.
        e.inlineSprites.push_back({marker, {x, static_cast<float>(y), w, h}});
        x += w;
        return;
      }
      scratch_.assign(prepared_, rb, re - rb);
      int tw = 0, th = 0;
      TTF_SizeUTF8(font, scratch_.c_str(), &tw, &th);
      if (SDL_Surface* s = TTF_RenderUTF8_Blended(font, scratch_.c_str(), white)) {
        // Fallback fonts sit on the chosen font's baseline.
        CompositeAlpha(block, s, static_cast<int>(x), y + TTF_FontAscent(f) - TTF_FontAscent(font));
        SDL_FreeSurface(s);
        drewGlyphs = true;
      }
      // Advances by the measured width, as MeasureRange does, so the drawn line matches the width
      // used for breaking and alignment.
      x += static_cast<float>(tw);
    });
  }
  if (drewGlyphs) {
    e.tex = TextureFrom(block, &e.pixels);
    // The surface counts as handed over even if no texture came back, so the free below must not
    // see it.
    block = nullptr;
    if (e.tex) {
      SDL_SetTextureBlendMode(e.tex, SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(e.tex, SDL_ScaleModeLinear);
    } else {
      Log::Error(std::string("Cannot create a text texture: ") + SDL_GetError());
    }
  }
  // Reached with a surface when no glyph was drawn, as with sprites alone. A failed texture also
  // ends in true, so the metrics remain usable.
  if (block) SDL_FreeSurface(block);
  return true;
}

}  // namespace platform
