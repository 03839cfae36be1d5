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
//
// Main thread only. The SDL_Renderer is owned (destroyed with this object); every texture
// and font is released before it.
#pragma once

#include <array>
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/render/DrawList.h"

namespace platform {

class SdlRenderer final : public Renderer {
 public:
  // `retainFrame`: compose each frame in an offscreen texture and show it in the letterbox
  // viewport (a window: the back buffer is undefined after Present, the retained frame can
  // be read back and shown again on expose). Otherwise draw straight into the renderer's
  // target (a software surface) and read that back.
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
  // Render targets were lost (device reset): the retained frame is gone; call before redraw.
  void OnTargetsReset();

  // ---- fonts -----------------------------------------------------------------------------
  // Fonts tried in order for characters the chosen font lacks (a Japanese font without
  // Latin digits, for one), one list per weight. The backends fill them from fonts.xml.
  void SetFallbackFonts(std::vector<std::string> regular, std::vector<std::string> bold);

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
    int texW = 0, texH = 0;
    TextMetrics metrics;
    std::vector<InlineSprite> inlineSprites;
    std::uint64_t lastUsed = 0;
  };
  struct FontKey {
    std::string file;
    int size;
    bool operator<(const FontKey& o) const { return size != o.size ? size < o.size : file < o.file; }
  };
  struct FontEntry {
    TTF_Font* font = nullptr;  // null: cannot be opened (not retried)
    std::uint64_t lastUsed = 0;
  };
  struct RenderTex {
    SDL_Texture* tex = nullptr;
    int w = 0, h = 0;
  };
  struct Line {
    size_t begin = 0, end = 0;  // byte range of the prepared text
    float width = 0;
  };

  // Drawing.
  void Draw(const DrawList& list, int targetW, int targetH);
  void SortItems(const DrawList& list);
  // Position in the sorted order of the last item that covers the whole target with opaque
  // pixels (outside any clip), or 0: nothing before it can show, so drawing starts there.
  size_t FirstVisible(const DrawList& list, int targetW, int targetH);
  void DrawMesh(const DrawList& list, const DrawItem& it, int targetH);
  void DrawText(const TextItem& t, int targetH);
  void DrawQuad(SDL_Texture* tex, const SDL_Vertex quad[4]);
  void FlushBatch();
  void SetClip(const SDL_Rect* r);
  SDL_Texture* SpriteTexture(Sprite s, float pixels, bool* opaque = nullptr);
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
  bool LayoutLines(TTF_Font* f, float boxW, bool wrap, bool breakWords, const std::vector<Sprite>* sprites,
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
  std::map<FontKey, FontEntry> fonts_;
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
  std::vector<SDL_Rect> clipStack_;

  std::vector<std::string> fallbackRegular_, fallbackBold_;
  const std::vector<std::string>* fallbacks_ = nullptr;  // the list for the text being built
  int fallbackSize_ = 16;

  // Text layout buffers (used on cache misses).
  std::string prepared_;       // text with sprite tags replaced by U+E000 + index
  std::string scratch_;
  std::vector<Line> lines_;
  std::vector<size_t> breaks_;
};

}  // namespace platform
