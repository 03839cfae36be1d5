// The Renderer on SDL_Renderer: draws a frame's draw list (meshes, text, clipping, render
// textures) into a window or a software surface, and reads the last frame back.
//
// Invariants and costs:
//  - World space is pixels with y up, origin bottom-left: pixel y = target height - world y.
//  - A sprite is rasterised from its SVG once per size bucket (the next power of two at or
//    above the largest side it is drawn at, 16 to 2048) and drawn scaled with linear
//    filtering, so a scale tween inside one bucket never rasterises again.
//  - Text is laid out and rasterised (white) once per distinct key (string, font, size, box,
//    alignment, wrap, minimum size, line spacing); colour and alpha are applied when drawn,
//    so a fade or a tint change costs nothing. Entries unused for ~120 drawn frames go.
//  - A steady frame (every sprite bucket and text already cached) allocates nothing: the
//    work buffers are reused and cache look-ups do not build keys on the heap.
//  - Damage tracking: the target keeps its pixels from frame to frame (the software surface,
//    or the retained frame in a window), and each frame repaints only the rectangles where
//    the sorted draw list differs from the previous one (an item that appears, goes or
//    changes: its old and new bounds), clipped to them, or the whole frame when that is most
//    of it (DamageTracker, platform/render/Damage.h, finds them). A partial repaint gives the same pixels as a whole one: on the software renderer
//    a scaled copy samples from its clipped rectangles, so scaled copies are made once at
//    their whole size (as SDL's own copy makes them) and kept, and drawn as unscaled blits,
//    whose clipping changes no pixel; a draw that cannot be made so (textured triangles, a
//    texture whose pixels are not kept) makes every damage rectangle it touches cover it.
//    BLOCKPUZZLE_DEBUG_DAMAGE=1 outlines the repainted rectangles (magenta; the whole frame:
//    orange), for screenshots.
//  - Software renderer, pixels as SDL's own calls give them: rotated and mirrored copies are
//    made in kept buffers (TurnedCopy), and on a target surface this object can reach (the
//    headless one) tinted, faded and untinted-sprite blits are blended here with SDL's
//    arithmetic (DirectBlit), checked against SDL's blit before first use. A surface is
//    always blitted one way (tinted or not, faded or not: ModClass), since SDL allocates each
//    time a surface's blit mapping changes; so a steady frame allocates nothing in SDL either.
//
// Main thread only. The SDL_Renderer is owned (destroyed with this object); every texture
// and font is released before it.
#pragma once

#include <array>
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <tuple>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/render/Damage.h"
#include "platform/render/DrawList.h"
#include "platform/render/LineBreak.h"
#include "platform/sdl/RasterCache.h"

namespace platform {

class SdlRenderer final : public Renderer {
 public:
  // `retainFrame`: compose each frame in an offscreen texture and show it in the letterbox
  // viewport (a window: the back buffer is undefined after Present, the retained frame can
  // be read back and shown again on expose). Otherwise draw straight into the renderer's
  // target (a software surface) and read that back. A software renderer on a window keeps
  // its pixels through a present, so it draws straight into the window's surface whenever
  // the game covers all of it, and uses the retained frame only while letterboxed.
  SdlRenderer(SDL_Renderer* renderer, bool retainFrame);
  ~SdlRenderer() override;
  SdlRenderer(const SdlRenderer&) = delete;
  SdlRenderer& operator=(const SdlRenderer&) = delete;

  // ---- Renderer --------------------------------------------------------------------------
  Vec2 OutputSize() const override;
  void Submit(const DrawList& list) override;
  bool ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) override;
  int CreateRenderTexture(int width, int height) override;
  void RenderInto(int renderTexture, const DrawList& list) override;
  void DestroyRenderTexture(int renderTexture) override;

  // ---- window support --------------------------------------------------------------------
  // The part of the output that shows the game (drawable pixels); the rest is painted in
  // `barColor`. Only meaningful with retainFrame; otherwise the whole target is the game.
  void SetViewport(SDL_Rect viewport);
  SDL_Rect Viewport() const { return viewport_; }
  void SetBarColor(SDL_Color c) { barColor_ = c; }
  // Shows the retained frame again (window exposed) without drawing anything new.
  void Represent();
  // Render targets were lost (device reset), or the window's surface was replaced (a
  // resize): the retained pixels are gone; call before redraw.
  void OnTargetsReset();
  // Damage tracking (on by default). Off: every frame is repainted whole.
  void SetDamageTracking(bool on);
  // Rotated and mirrored copies on the software renderer made in kept buffers (on by
  // default). Off: SDL makes them in work surfaces of its own (tests compare the two).
  void SetOwnTurns(bool on) { ownTurns_ = on; }
  // The surface the software renderer draws into, when it is one this object may reach (the
  // headless target): tinted and faded copies are then blended straight into it, with SDL's
  // arithmetic (see DirectBlit). Off (or null): every blit through SDL (tests compare).
  void SetTargetSurface(SDL_Surface* target) { target_ = target; }
  void SetOwnBlits(bool on) { ownBlits_ = on; }

  // ---- fonts -----------------------------------------------------------------------------
  // Fonts tried in order for characters the chosen font lacks (a Japanese font without
  // Latin digits, for one), one list per weight. The backends fill them from fonts.xml.
  void SetFallbackFonts(std::vector<std::string> regular, std::vector<std::string> bold);
  // Keeps rasterised sprites in `folder` between runs (see RasterCache); empty: none.
  void SetRasterCacheFolder(std::string folder) { raster_ = RasterCache(std::move(folder)); }
  const RasterCache::Stats& RasterStats() const { return raster_.GetStats(); }

  // ---- text layout -----------------------------------------------------------------------
  // The laid-out result of a text item, as cached: the size actually used and the block of
  // lines in box pixels (origin bottom-left of the box, y up).
  struct TextMetrics {
    int pixelSize = 0;
    int lines = 0;
    Rect block;         // where the rasterised lines sit, in box pixels
    bool fits = false;  // every line fits the box width and the block its height
  };
  // Lays out (and rasterises, when not cached) `item` as Submit would. False when the font
  // cannot be opened or the text is empty.
  bool MeasureText(const TextItem& item, TextMetrics& out);

  // ---- counters (tests and benchmarks) ---------------------------------------------------
  struct Stats {
    std::uint64_t textRasterisations = 0;    // text cache misses
    std::uint64_t spriteRasterisations = 0;  // sprite bucket misses
    std::uint64_t frames = 0;                // Submit calls
    std::uint64_t geometryCalls = 0;         // SDL_RenderGeometry calls
    std::uint64_t hiddenItems = 0;           // items skipped under a full-screen opaque quad
    std::uint64_t fullRepaints = 0;          // frames repainted whole
    std::uint64_t partialRepaints = 0;       // frames repainted in damage rectangles
    std::uint64_t repaintedPixels = 0;       // area of every repaint, summed
    std::uint64_t scaledCopies = 0;          // pre-scaled copies made (cache misses)
    std::uint64_t turnedCopies = 0;          // rotated or mirrored copies drawn from kept buffers
    std::uint64_t scratchCopies = 0;         // scaled copies drawn once from a scratch buffer
    std::uint64_t spareCopies = 0;           // pre-scaled copies made into a spare texture
    std::uint64_t directBlits = 0;           // tinted or faded blits blended here
    std::uint64_t baseLayersMade = 0;        // base layers kept (see base_)
    std::uint64_t baseRepaints = 0;          // repaints that started from the base layer
    size_t cachedScaledBytes = 0;
    size_t spareBytes = 0;  // spare textures kept
    size_t cachedTexts = 0;
    size_t cachedSprites = 0;
    size_t openFonts = 0;
  };
  Stats GetStats() const;
  // The texture a text item draws with (null when it draws nothing); tests compare them.
  SDL_Texture* TextTextureFor(const TextItem& item);
  // The size bucket a sprite drawn at `pixels` falls in.
  static int SpriteBucket(float pixels);

  SDL_Renderer* Native() const { return renderer_; }

 private:
  struct SpriteTex {
    SDL_Texture* tex = nullptr;  // null: the SVG could not be rasterised (not retried)
    SDL_Surface* pixels = nullptr;  // software renderer: the texture's pixels (scaled copies)
    std::uint64_t lastUsed = 0;
    bool opaque = false;  // every pixel fully opaque: a quad of it hides what lies below
  };
  struct InlineSprite {
    int index = 0;
    SDL_FRect rect{};  // in block pixels, top-left origin
  };
  struct TextEntry {
    // key
    std::string text, font;
    int pixelSize = 0, minPixelSize = 0, boxW = 0, boxH = 0;
    HAlign halign = HAlign::Center;
    VAlign valign = VAlign::Middle;
    bool wrap = true;
    float lineSpacing = 1;
    std::vector<Sprite> sprites;
    // value
    SDL_Texture* tex = nullptr;
    SDL_Surface* pixels = nullptr;  // software renderer: the texture's pixels (scaled copies)
    int texW = 0, texH = 0;
    TextMetrics metrics;
    std::vector<InlineSprite> inlineSprites;
    std::uint64_t lastUsed = 0;
  };
  // One open font per file, shared by every size: a text is built at one size at a time
  // (its fallbacks too), so the font is set to the size on use. Opening a file once per size
  // would parse and keep its tables once per size (megabytes each for a CJK font).
  struct FontEntry {
    TTF_Font* font = nullptr;  // null: cannot be opened (not retried)
    int size = 0;              // the size the font is set to now
    std::uint64_t lastUsed = 0;
  };
  struct RenderTex {
    SDL_Texture* tex = nullptr;
    int w = 0, h = 0;
    std::uint64_t version = 0;  // changes with the content (created, drawn into)
  };
  // What damage tracking asks of the caches and the text layout.
  struct DamageSource;
  // A scaled copy made at its whole size, keyed by source and rectangles.
  struct ScaledKey {
    SDL_Texture* src = nullptr;
    int sx = 0, sy = 0, sw = 0, sh = 0, dw = 0, dh = 0;
    int mods = 0;  // ModClass: the blits it is drawn with
    bool operator==(const ScaledKey&) const = default;
    bool operator<(const ScaledKey& o) const {
      const auto t = [](const ScaledKey& k) { return std::tie(k.src, k.sx, k.sy, k.sw, k.sh, k.dw, k.dh, k.mods); };
      return t(*this) < t(o);
    }
  };
  struct ScaledTex {
    ScaledKey key;
    SDL_Texture* tex = nullptr;
    size_t bytes = 0;
    std::uint64_t lastUsed = 0;
  };
  using Line = linebreak::Line;

  // Drawing.
  // `tracked`: the retained frame or surface (damage tracking); otherwise a render texture.
  void Draw(const DrawList& list, int targetW, int targetH, bool tracked);
  // One pass over the sorted list's items [from, to) (`first`: the first visible one; from
  // `first` the pass starts with the background, from later on the pixels there already);
  // `area`: only there (clipped), else everything.
  void DrawPass(const DrawList& list, size_t first, size_t from, size_t to, int targetH, const PixelRect* area);
  // The base layer (see base_): whether the target can be copied to and from, how many leading
  // items one should hold given `lead` unchanged ones (0: not worth one), the pixels of `r`
  // restored from it, and the target kept as it.
  bool BaseReachable() const;
  size_t BaseItems(size_t lead);
  void CopyFromBase(const PixelRect& r);
  void KeepBase(size_t first, size_t items);
  // A software renderer whose viewport is its whole output (a window not letterboxed).
  bool DrawsOnWindowSurface() const;
  // BLOCKPUZZLE_DEBUG_DAMAGE: outlines what this frame repainted.
  void OutlineDamage(bool whole);
  // Draws `src` of `tex` into `dst` as SDL_RenderCopyF does; on the software renderer a
  // scaled copy goes through the kept pre-scaled copies (`pixels`: the texture's pixels).
  void CopyTexture(SDL_Texture* tex, SDL_Surface* pixels, const SDL_Rect* src, const SDL_FRect& dst);
  // Draws `src` of `tex` into `dst` turned by `angle` degrees about its centre and mirrored
  // by `flip`, with the pixels SDL_RenderCopyExF gives; false when it cannot (SDL's then).
  bool TurnedCopy(SDL_Texture* tex, SDL_Surface* pixels, const SDL_Rect& src, const SDL_FRect& dst, double angle, int flip);
  // The copy of `src` of `tex` at w x h for blits of ModClass `mods`: a kept one, or one in a
  // scratch buffer (drawn from its top-left w x h) the first time that size is seen.
  SDL_Texture* ScaledCopy(SDL_Texture* tex, SDL_Surface* pixels, const SDL_Rect& src, int w, int h, int mods,
                          SDL_BlendMode mode);
  // Kept buffers: the stretch surface for `format` (null when it cannot be made), and a
  // streaming texture per format and ModClass, at least w x h (grown, never shrunk).
  SDL_Surface* StretchBuffer(Uint32 format, int w, int h);
  // Blends w x h pixels of `src` (in `format`) tinted by `mods` onto the target at x, y, clipped
  // as SDL clips a blit; false when it cannot (the caller blits through SDL).
  bool DirectBlit(const Uint8* src, int srcPitch, Uint32 format, int w, int h, int x, int y, SDL_Color mods);
  // The same from `area` of a streaming texture; false for an untinted, unfaded blit.
  bool DirectBlitTexture(SDL_Texture* tex, const SDL_Rect& area, int x, int y, SDL_Color mods);
  bool DirectBlitsAgree();
  SDL_Texture* Scratch(Uint32 format, int mods, int w, int h);
  void DropScaled(SDL_Texture* src);
  void TrimScaled(size_t budget);
  void MarkClipSensitive();
  // A texture of `surf` (freed); `kept` its pixels, reachable for scaling and blitting (in
  // software, a view of the texture's own memory), or nullptr where they cannot be had.
  SDL_Texture* TextureFrom(SDL_Surface* surf, SDL_Surface** kept);
  void SortItems(const DrawList& list);
  // Position in the sorted order of the last item that covers the whole target with opaque
  // pixels (outside any clip), or 0: nothing before it can show, so drawing starts there.
  size_t FirstVisible(const DrawList& list, int targetW, int targetH);
  void DrawMesh(const DrawList& list, const DrawItem& it, int targetH);
  void DrawText(const TextItem& t, int targetH);
  void DrawQuad(SDL_Texture* tex, SDL_Surface* pixels, const SDL_Vertex quad[4]);
  void FlushBatch();
  // Pushes a world-space clip rectangle, in target pixels and cut to the one around it.
  void PushClipRect(const Rect& r, int targetH);
  void SetClip(const PixelRect* r);
  SDL_Texture* SpriteTexture(Sprite s, float pixels, bool* opaque = nullptr, SDL_Surface** kept = nullptr);
  void Evict();

  // Text.
  TextEntry* FindOrBuildText(const TextItem& t);
  static std::uint64_t TextHash(const TextItem& t, int px, int minPx, int bw, int bh);
  bool BuildText(TextEntry& e);
  TTF_Font* Font(const std::string& file, int size);
  void PrepareText(const std::string& in);
  TTF_Font* FontFor(TTF_Font* primary, char32_t c);
  // Splits [b, e) of the prepared text into runs of one font (or one inline sprite).
  template <class Fn>
  void ForEachRun(TTF_Font* primary, size_t b, size_t e, Fn&& fn);
  float MeasureRange(TTF_Font* f, size_t b, size_t e, float spriteH, const std::vector<Sprite>* sprites);
  // `balance`: paragraphs of a few lines at the narrowest width that keeps their line count.
  bool LayoutLines(TTF_Font* f, float boxW, bool wrap, bool breakWords, bool balance, const std::vector<Sprite>* sprites,
                   std::vector<Line>& lines);

  SDL_Renderer* renderer_;
  bool retainFrame_;
  bool software_ = false;  // SDL's software renderer: quads go through filtered copies
  SDL_Texture* frame_ = nullptr;  // retained frame (window)
  int frameW_ = 0, frameH_ = 0;
  SDL_Rect viewport_{0, 0, 0, 0};
  SDL_Color barColor_{8, 8, 14, 255};
  std::uint64_t frameNo_ = 0;
  Stats stats_;

  std::map<std::pair<const SpriteAsset*, int>, SpriteTex> sprites_;
  std::unordered_multimap<std::uint64_t, std::unique_ptr<TextEntry>> texts_;
  std::map<std::string, FontEntry, std::less<>> fonts_;  // by file
  std::vector<RenderTex> renderTextures_;
  int drawingInto_ = -1;  // render texture being drawn (it cannot be sampled meanwhile)

  // Per-frame work buffers (reused, never shrunk).
  std::vector<std::uint32_t> order_;
  // This frame's size of each text fit group (0: no member seen), set before drawing.
  std::array<int, kMaxFitGroups + 1> groupPx_{};
  void MeasureFitGroups(const DrawList& list);
  std::vector<SDL_Vertex> batchVerts_;
  std::vector<int> batchIdx_;
  SDL_Texture* batchTex_ = nullptr;
  bool batchOpen_ = false;
  std::vector<PixelRect> clipStack_;

  // Damage tracking.
  bool damageTracking_ = true;
  bool debugDamage_ = false;  // BLOCKPUZZLE_DEBUG_DAMAGE: outline what is repainted
  DamageTracker damage_;
  const PixelRect* area_ = nullptr;  // the damage rectangle being repainted
  // Measuring pass: the copies a text item would make only grow measured_.
  bool measuring_ = false;
  bool measuredAny_ = false;
  PixelRect measured_;
  const TextEntry* measuredEntry_ = nullptr;
  ItemSig* drawingSig_ = nullptr;  // the item being drawn (to mark clip sensitivity)
  int surfW_ = 0, surfH_ = 0;      // the target's size while drawing
  bool prescale_ = false;          // scaled copies through scaled_
  // Sorted by key; its capacity is reserved once, so a miss (a scale tween) allocates nothing
  // here.
  static constexpr size_t kMaxScaled = 512;
  std::vector<ScaledTex> scaled_;
  size_t scaledBytes_ = 0;
  // Scaled copies given up (not drawn for a while, or trimmed), kept to be filled again by a
  // later copy of the same size and format: the sizes of a scale tween come back at the next
  // tween, and a copy made into a spare allocates nothing. Oldest first; bounded below, and
  // beyond a floor destroyed when not taken again for a long while.
  struct SpareTex {
    SDL_Texture* tex = nullptr;
    Uint32 format = 0;
    int w = 0, h = 0;
    size_t bytes = 0;
    std::uint64_t retired = 0;  // frame it became a spare
  };
  static constexpr size_t kMaxSpare = 128;
  static constexpr size_t kSpareBudget = size_t{4} << 20;
  // Spares up to this much are kept however long they wait (see Evict).
  static constexpr size_t kSpareFloor = size_t{1} << 20;
  std::vector<SpareTex> spare_;
  size_t spareBytes_ = 0;
  void RetireScaled(SDL_Texture* tex, size_t bytes);
  SDL_Texture* FillSpare(SDL_Surface* pixels, const SDL_Rect& src, int w, int h, size_t& bytes);
  // Turned copies and first-seen scaled copies: the scaled source (grown, never shrunk).
  bool ownTurns_ = true;
  bool ownBlits_ = true;
  SDL_Surface* target_ = nullptr;  // the software renderer's surface, when reachable
  // The target's pixels after the first `items` visible items of the sorted list (from
  // `first`), drawn whole: the background and what lies on it under everything that moves. A
  // repainted rectangle starts from a copy of it and draws only the items after them. Made on
  // a frame repainted whole once the same leading items have stayed unchanged for
  // kBaseWindow frames, ending with the last large one among them; dropped when one of them
  // changes. Its buffer is kept for the next one.
  struct BaseLayer {
    std::vector<Uint8> pixels;
    int w = 0, h = 0;
    size_t first = 0;
    size_t items = 0;  // 0: none
  };
  static constexpr int kBaseWindow = 30;
  BaseLayer base_;
  size_t baseLeadMin_ = 0;  // the least leading run of unchanged items in this window
  int baseFrames_ = 0;      // frames in this window
  size_t baseWanted_ = 0;   // items of a base layer to be made on the next whole repaint
  int blitCheck_ = 0;              // 1: the blends agree with SDL's, -1: they do not, 0: unknown
  SDL_Rect clip_{0, 0, 0, 0};      // the clip set on the renderer now (target pixels)
  std::array<SDL_Surface*, 2> stretch_{};  // see StretchBuffer
  struct ScratchTex {
    SDL_Texture* tex = nullptr;
    int w = 0, h = 0;
  };
  std::array<ScratchTex, 8> scratchTex_{};  // ARGB then ABGR, each by ModClass
  // Scaled copies missed lately: a second miss keeps the copy.
  static constexpr size_t kScratchBytes = size_t{1} << 20;  // larger: kept at once, as before
  std::array<ScaledKey, 64> recentMisses_{};
  size_t recentNext_ = 0;
  std::uint64_t nextVersion_ = 1;

  std::vector<std::string> fallbackRegular_, fallbackBold_;
  RasterCache raster_;
  const std::vector<std::string>* fallbacks_ = nullptr;  // the list for the text being built
  int fallbackSize_ = 16;

  // Text layout buffers (used on cache misses).
  std::string prepared_;       // text with sprite tags replaced by U+E000 + index
  std::string scratch_;
  std::vector<Line> lines_;
  std::vector<linebreak::Unit> units_;
  linebreak::Scratch breakScratch_;
};

}  // namespace platform
