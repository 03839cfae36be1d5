// SdlRenderer: the draw list on SDL_Renderer.
//
// Index (each a "// ---- Name ----" banner below):
//   Conversions         colours, quads and opaque surfaces in SDL's terms
//   Frame               Submit, Represent, ReadPixels, render textures, counters
//   Damage tracking     what the tracker (platform/render/Damage.h) asks, debug outlines
//   Draw passes         sorting, the first visible item, a whole or a damaged repaint
//   Fit groups and clips  one type size per group, the list's clip within a damage rectangle
//   Meshes and quads    batching, quads as (rotated) copies on the software renderer
//   Text quads          a laid-out text's block, shadow and inline sprites
//   Sprites             SVG rasterisation per size bucket
//   Scaled copies       pre-scaled copies for the software renderer
//   Turned copies       rotated and mirrored copies in kept buffers
//   Direct blits        tinted and faded copies blended here on a reachable target
//   Eviction            dropping what has not been drawn for a while
// The text cache, line breaking, shrink-to-fit and rasterisation are in SdlTextLayout.cpp.
#include "platform/sdl/SdlRenderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <numeric>
#include <span>

#include "platform/Log.h"
#include "platform/render/Blend.h"
#include "platform/render/FontSet.h"
#include "platform/sdl/SdlPixels.h"

namespace platform {

// ---- Conversions ---------------------------------------------------------------------------

namespace {

constexpr int kMinBucket = 16;
constexpr int kMaxBucket = 2048;
constexpr std::uint64_t kTextKeepFrames = 120;
constexpr std::uint64_t kSpriteKeepFrames = 1800;
constexpr std::uint64_t kFontKeepFrames = 600;
constexpr std::uint64_t kEvictPeriod = 60;
constexpr std::uint64_t kScaledKeepFrames = 120;
constexpr std::uint64_t kSpareKeepFrames = 1800;
constexpr size_t kSmallScaledBytes = size_t{16} << 10;
constexpr size_t kTinyScaledBytes = size_t{4} << 10;  // 32 x 32
// Pre-scaled copies kept at most (a full-screen background at 1080 x 2400 is 10 MB).
constexpr size_t kScaledBudget = size_t{48} << 20;

using sdlpx::RoundTo;

// Which of the tint and the fade a blit applies (SDL maps a surface's blits per such class).
int ModClass(Uint8 r, Uint8 g, Uint8 b, Uint8 a) { return ((r & g & b) != 255 ? 1 : 0) | (a != 255 ? 2 : 0); }

// `from` of `src` stretched (linear filtering) into `into` of `dst` (same format); at the same
// size, the rows as they are.
bool Stretch(SDL_Surface* src, SDL_Rect from, SDL_Surface* dst, SDL_Rect into) {
  if (from.w != into.w || from.h != into.h) return SDL_SoftStretchLinear(src, &from, dst, &into) == 0;
  for (int y = 0; y < into.h; ++y)
    std::memcpy(static_cast<Uint8*>(dst->pixels) + static_cast<size_t>(into.y + y) * static_cast<size_t>(dst->pitch) +
                    static_cast<size_t>(into.x) * 4,
                static_cast<const Uint8*>(src->pixels) + static_cast<size_t>(from.y + y) * static_cast<size_t>(src->pitch) +
                    static_cast<size_t>(from.x) * 4,
                static_cast<size_t>(into.w) * 4);
  return true;
}

Uint8 ToByte(float v) { return static_cast<Uint8>(std::lround(Clamp01(v) * 255.f)); }
SDL_Color ToSdl(Color c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }
SDL_Rect SdlRect(const PixelRect& r) { return {r.x, r.y, r.w, r.h}; }

// Corners bottom-left, top-left, top-right, bottom-right (world) as a full-texture quad.
std::array<SDL_Vertex, 4> QuadVertices(const Vec2 c[4], SDL_Color k, float targetH) {
  // Texture v runs downwards from the top row, so the bottom corners take v = 1 and the top
  // corners v = 0, in the same corner order as the positions.
  static constexpr SDL_FPoint uv[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
  std::array<SDL_Vertex, 4> v;
  // World y points up and SDL's points down: with a target 100 high, world y 30 lands on row 70.
  for (size_t i = 0; i < 4; ++i) v[i] = {{c[i].x, targetH - c[i].y}, k, uv[i]};
  return v;
}

// Whether every pixel of a rasterised sprite is fully opaque.
bool IsOpaque(SDL_Surface* s) {
  if (!s->format->Amask) return true;
  if (SDL_LockSurface(s) != 0) return false;
  bool opaque = true;
  const Uint32 amask = s->format->Amask;
  const int bpp = s->format->BytesPerPixel;
  for (int y = 0; y < s->h && opaque; ++y) {
    const Uint8* row = static_cast<const Uint8*>(s->pixels) + static_cast<size_t>(y) * static_cast<size_t>(s->pitch);
    if (bpp == 4) {
      // A row at a time, without a branch per pixel: a start checks megabytes of sprites so.
      Uint32 all = ~Uint32{0};
      for (int x = 0; x < s->w; ++x) {
        Uint32 px = 0;
        std::memcpy(&px, row + static_cast<size_t>(x) * 4, 4);
        all &= px;
      }
      opaque = (all & amask) == amask;
      continue;
    }
    for (int x = 0; x < s->w; ++x) {
      Uint32 px = 0;
      std::memcpy(&px, row + static_cast<size_t>(x) * s->format->BytesPerPixel, std::min<size_t>(4, s->format->BytesPerPixel));
      if ((px & s->format->Amask) != s->format->Amask) {
        opaque = false;
        break;
      }
    }
  }
  SDL_UnlockSurface(s);
  return opaque;
}

}  // namespace

// ---- Frame ---------------------------------------------------------------------------------

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, bool retainFrame) : renderer_(renderer), retainFrame_(retainFrame) {
  if (retainFrame_ && !SDL_RenderTargetSupported(renderer_)) {
    Log::Info("Renderer has no render targets: frames are drawn straight to the window");
    retainFrame_ = false;
  }
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  viewport_ = {0, 0, w, h};
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_RendererInfo info{};
  software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  const char* dbg = SDL_getenv("BLOCKPUZZLE_DEBUG_DAMAGE");
  debugDamage_ = dbg && *dbg && std::strcmp(dbg, "0") != 0;
  if (software_) {
    scaled_.reserve(kMaxScaled);
    spare_.reserve(kMaxSpare);
  }
}

SdlRenderer::~SdlRenderer() {
  for (ScaledTex& c : scaled_)
    if (c.tex) SDL_DestroyTexture(c.tex);
  for (SpareTex& c : spare_) SDL_DestroyTexture(c.tex);
  for (auto& [k, e] : texts_) {
    if (e->tex) SDL_DestroyTexture(e->tex);
    if (e->pixels) SDL_FreeSurface(e->pixels);
  }
  for (auto& [k, s] : sprites_) {
    if (s.tex) SDL_DestroyTexture(s.tex);
    if (s.pixels) SDL_FreeSurface(s.pixels);
  }
  for (auto& [k, f] : fonts_)
    if (f.font) TTF_CloseFont(f.font);
  for (auto& r : renderTextures_)
    if (r.tex) SDL_DestroyTexture(r.tex);
  if (frame_) SDL_DestroyTexture(frame_);
  for (ScratchTex& b : scratchTex_)
    if (b.tex) SDL_DestroyTexture(b.tex);
  for (SDL_Surface* b : stretch_)
    if (b) SDL_FreeSurface(b);
  if (renderer_) SDL_DestroyRenderer(renderer_);
}

Vec2 SdlRenderer::OutputSize() const {
  if (viewport_.w > 0 && viewport_.h > 0) return {static_cast<float>(viewport_.w), static_cast<float>(viewport_.h)};
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

// Only the rectangle is stored. A new size is noticed at the next Submit, by the frame texture's
// size check or by Draw comparing with prevW_ and prevH_. With a retained frame, a new position
// only changes where Represent copies it.
void SdlRenderer::SetViewport(SDL_Rect viewport) { viewport_ = viewport; }

void SdlRenderer::OnTargetsReset() {
  if (frame_) SDL_DestroyTexture(frame_);
  frame_ = nullptr;
  frameW_ = frameH_ = 0;
  damage_.Forget();
}

void SdlRenderer::SetDamageTracking(bool on) {
  damageTracking_ = on;
  damage_.Forget();
}

void SdlRenderer::Submit(const DrawList& list) {
  ++frameNo_;
  ++stats_.frames;
  const int vw = std::max(1, viewport_.w), vh = std::max(1, viewport_.h);
  const bool direct = retainFrame_ && DrawsOnWindowSurface();
  // From a letterboxed frame to the window's surface: what the surface holds is not the game's.
  if (direct && frame_) OnTargetsReset();
  if (retainFrame_ && !direct) {
    if (!frame_ || frameW_ != vw || frameH_ != vh) {
      if (frame_) SDL_DestroyTexture(frame_);
      frame_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, vw, vh);
      frameW_ = vw;
      frameH_ = vh;
      damage_.Forget();
      if (!frame_) Log::Error(std::string("Cannot create the frame texture: ") + SDL_GetError());
      else SDL_SetTextureBlendMode(frame_, SDL_BLENDMODE_NONE);
    }
    if (frame_) {
      SDL_SetRenderTarget(renderer_, frame_);
      SDL_RenderSetViewport(renderer_, nullptr);
      Draw(list, vw, vh, true);
      SDL_SetRenderTarget(renderer_, nullptr);
      Represent();
    }
  } else {
    SDL_RenderSetViewport(renderer_, &viewport_);
    // The software target keeps its pixels through a present; any other target may not.
    const bool tracked = software_ && viewport_.x == 0 && viewport_.y == 0;
    if (!tracked) damage_.Forget();
    Draw(list, vw, vh, tracked);
    SDL_RenderPresent(renderer_);
  }
  if (frameNo_ % kEvictPeriod == 0) Evict();
}

bool SdlRenderer::DrawsOnWindowSurface() const {
  if (!software_ || viewport_.x != 0 || viewport_.y != 0) return false;
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return viewport_.w == w && viewport_.h == h;
}

void SdlRenderer::Represent() {
  if (retainFrame_ && !frame_ && software_) {
    SDL_RenderPresent(renderer_);  // the window surface holds the last frame: show it again
    return;
  }
  if (!retainFrame_ || !frame_) return;
  SDL_RenderSetViewport(renderer_, nullptr);
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, barColor_.r, barColor_.g, barColor_.b, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, frame_, nullptr, &viewport_);
  SDL_RenderPresent(renderer_);
}

bool SdlRenderer::ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) {
  SDL_Texture* prev = SDL_GetRenderTarget(renderer_);
  const bool retained = retainFrame_ && !(software_ && !frame_);
  if (retained) {
    if (!frame_) return false;
    width = frameW_;
    height = frameH_;
    SDL_SetRenderTarget(renderer_, frame_);
  } else {
    SDL_RenderSetViewport(renderer_, &viewport_);
    width = viewport_.w;
    height = viewport_.h;
  }
  rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), width * 4) == 0;
  if (!ok) Log::Error(std::string("Cannot read the frame back: ") + SDL_GetError());
  if (retained) SDL_SetRenderTarget(renderer_, prev);
  return ok;
}

// Returns a slot index as the id, or -1 for an empty size or a failed creation. Freed slots are
// used again; the fresh version number keeps a reused id from looking unchanged to the damage
// comparison.
int SdlRenderer::CreateRenderTexture(int width, int height) {
  if (width <= 0 || height <= 0) return -1;
  SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
  if (!t) {
    Log::Error(std::string("Cannot create a render texture: ") + SDL_GetError());
    return -1;
  }
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  for (size_t i = 0; i < renderTextures_.size(); ++i)
    if (!renderTextures_[i].tex) {
      renderTextures_[i] = {t, width, height, nextVersion_++};
      return static_cast<int>(i);
    }
  renderTextures_.push_back({t, width, height, nextVersion_++});
  return static_cast<int>(renderTextures_.size() - 1);
}

// Replaces the texture's contents with the list, then restores the render target that was set
// before. It has to run before the Submit that samples the texture, because BuildSignatures reads
// the version at that point.
void SdlRenderer::RenderInto(int id, const DrawList& list) {
  if (id < 0 || id >= static_cast<int>(renderTextures_.size()) || !renderTextures_[static_cast<size_t>(id)].tex) return;
  RenderTex& rt = renderTextures_[static_cast<size_t>(id)];
  rt.version = nextVersion_++;  // what samples it changes with it
  SDL_Texture* prev = SDL_GetRenderTarget(renderer_);
  SDL_SetRenderTarget(renderer_, rt.tex);
  SDL_RenderSetViewport(renderer_, nullptr);
  // While this is set, DrawMesh skips meshes that sample this same texture: a texture cannot be
  // read while it is the target.
  drawingInto_ = id;
  Draw(list, rt.w, rt.h, false);
  drawingInto_ = -1;
  SDL_SetRenderTarget(renderer_, prev);
}

void SdlRenderer::DestroyRenderTexture(int id) {
  if (id < 0 || id >= static_cast<int>(renderTextures_.size())) return;
  RenderTex& rt = renderTextures_[static_cast<size_t>(id)];
  if (rt.tex) {
    DropScaled(rt.tex);
    SDL_DestroyTexture(rt.tex);
  }
  // The slot is emptied but not erased, so the ids of the other textures stay valid and
  // CreateRenderTexture can fill the gap.
  rt = {};
}

SdlRenderer::Stats SdlRenderer::GetStats() const {
  Stats s = stats_;
  s.cachedTexts = texts_.size();
  s.cachedSprites = sprites_.size();
  s.cachedScaledBytes = scaledBytes_;
  s.spareBytes = spareBytes_;
  s.openFonts = 0;
  for (auto& [k, f] : fonts_)
    if (f.font) ++s.openFonts;
  return s;
}

// ---- Damage tracking -----------------------------------------------------------------------

// What the tracker needs of the caches and of the text layout.
struct SdlRenderer::DamageSource final : DamageTracker::Source {
  explicit DamageSource(SdlRenderer& r) : self(r) {}
  int SpriteBucket(float pixels) override { return SdlRenderer::SpriteBucket(pixels); }
  std::uint64_t RenderTextureVersion(int id) override {
    const auto& textures = self.renderTextures_;
    return id < static_cast<int>(textures.size()) ? textures[static_cast<size_t>(id)].version : 0;
  }
  // A measuring pass of DrawText: its copies grow the bounds instead of drawing.
  const void* MeasureText(const TextItem& t, int targetH, PixelRect& bounds) override {
    self.measuring_ = true;
    self.measuredAny_ = false;
    self.measuredEntry_ = nullptr;
    self.DrawText(t, targetH);
    self.measuring_ = false;
    if (self.measuredAny_) bounds = self.measured_;
    return self.measuredEntry_;
  }
  SdlRenderer& self;
};

void SdlRenderer::OutlineDamage(bool whole) {
  const std::span<const PixelRect> outlines = damage_.Outline(whole);
  if (outlines.empty()) return;
  SDL_RenderSetClipRect(renderer_, nullptr);
  if (whole) SDL_SetRenderDrawColor(renderer_, 255, 140, 0, 255);
  else SDL_SetRenderDrawColor(renderer_, 255, 0, 255, 255);
  for (const PixelRect& o : outlines) {
    SDL_Rect r = SdlRect(o);
    for (int k = 0; k < 2 && r.w > 0 && r.h > 0; ++k) {
      SDL_RenderDrawRect(renderer_, &r);
      r = {r.x + 1, r.y + 1, r.w - 2, r.h - 2};
    }
  }
}

// Records that the pixels of the current item depend on the clip in force. Outside a tracked pass
// there is no signature and nothing happens.
void SdlRenderer::MarkClipSensitive() {
  if (drawingSig_) drawingSig_->clipSensitive = true;
}

// ---- Draw passes ---------------------------------------------------------------------------

void SdlRenderer::SortItems(const DrawList& list) {
  const size_t n = list.items.size();
  order_.resize(n);
  // Only indices are sorted; the list is const. DrawPass, BuildSignatures and FirstVisible all go
  // through order_, so this has to run before them.
  std::iota(order_.begin(), order_.end(), 0u);
  auto less = [&list](std::uint32_t a, std::uint32_t b) {
    const DrawItem& x = list.items[a];
    const DrawItem& y = list.items[b];
    if (x.sortKey != y.sortKey) return x.sortKey < y.sortKey;
    if (x.seq != y.seq) return x.seq < y.seq;
    return a < b;
  };
  // The keys make the order total, so an unstable sort is stable here (and allocates nothing).
  if (!std::is_sorted(order_.begin(), order_.end(), less)) std::sort(order_.begin(), order_.end(), less);
}

// Finds the position in order_ of the last opaque quad that covers the whole target outside any
// clip. What comes before it cannot be seen and is skipped by Draw. Zero means that nothing can be
// skipped.
size_t SdlRenderer::FirstVisible(const DrawList& list, int targetW, int targetH) {
  size_t first = 0;
  // Only depth 0 qualifies, and this also makes it right to start drawing there with an empty clip
  // stack: each push before that point has had its pop. A pop too many is ignored, as in DrawPass.
  int depth = 0;
  const float W = static_cast<float>(targetW), H = static_cast<float>(targetH);
  for (size_t k = 0; k < order_.size(); ++k) {
    const DrawItem& it = list.items[order_[k]];
    if (it.kind == DrawKind::ClipPush) ++depth;
    else if (it.kind == DrawKind::ClipPop) depth = std::max(0, depth - 1);
    if (depth != 0 || it.kind != DrawKind::Mesh || it.vertexCount != 6 || !it.sprite ||
        it.firstVertex + it.vertexCount > list.vertices.size())
      continue;
    // One axis-aligned quad (two triangles on four corners) over the whole target, drawn
    // without transparency.
    const Vertex* v = list.vertices.data() + it.firstVertex;
    float x0 = v[0].pos.x, x1 = x0, y0 = v[0].pos.y, y1 = y0;
    bool solid = true;
    for (int i = 0; i < 6; ++i) {
      x0 = std::min(x0, v[i].pos.x);
      x1 = std::max(x1, v[i].pos.x);
      y0 = std::min(y0, v[i].pos.y);
      y1 = std::max(y1, v[i].pos.y);
      solid = solid && ToSdl(v[i].color).a == 255;
    }
    // The cheap bounds test comes first; the sprite, which may need rasterising, is asked about
    // last.
    if (!solid || x0 > 0 || y0 > 0 || x1 < W || y1 < H) continue;
    // Each vertex must sit on a corner of the bounding box. A rotated quad can have a box larger
    // than the target and still leave its corners uncovered.
    bool corners = true;
    for (int i = 0; i < 6; ++i) {
      const bool onX = v[i].pos.x == x0 || v[i].pos.x == x1, onY = v[i].pos.y == y0 || v[i].pos.y == y1;
      corners = corners && onX && onY;
    }
    bool opaque = false;
    if (corners && SpriteTexture(it.sprite, it.spritePixels, &opaque) && opaque) first = k;
  }
  return first;
}

void SdlRenderer::Draw(const DrawList& list, int targetW, int targetH, bool tracked) {
  surfW_ = targetW;
  surfH_ = targetH;
  prescale_ = software_;
  SortItems(list);
  const size_t first = FirstVisible(list, targetW, targetH);
  const size_t end = order_.size();
  stats_.hiddenItems += first;
  MeasureFitGroups(list);
  if (!tracked || !damageTracking_) {
    if (tracked) {
      damage_.Forget();
      base_.items = 0;
    }
    DrawPass(list, first, first, end, targetH, nullptr);
    return;
  }
  DamageSource source(*this);
  damage_.Build(list, order_, first, targetW, targetH, source);
  bool whole = !damage_.Find(list.background);
  // The base layer holds while each item it holds is unchanged in its place.
  const size_t lead = damage_.Lead();
  const bool reachable = BaseReachable();
  if (base_.items && (!reachable || lead < base_.items || base_.first != first || base_.w != targetW || base_.h != targetH))
    base_.items = 0;
  // The one to make: the items unchanged through a whole window of frames.
  baseLeadMin_ = baseFrames_ == 0 ? lead : std::min(baseLeadMin_, lead);
  if (++baseFrames_ >= kBaseWindow) {
    if (!base_.items && reachable) baseWanted_ = BaseItems(baseLeadMin_);
    baseFrames_ = 0;
  }
  const bool make = baseWanted_ > 0 && !base_.items && reachable && lead >= baseWanted_;
  if (make) whole = true;  // the base layer is drawn whole, and so the frame
  const size_t from = base_.items ? first + base_.items : first;
  if (whole) {
    if (make) {
      DrawPass(list, first, first, first + baseWanted_, targetH, nullptr);
      KeepBase(first, baseWanted_);
      DrawPass(list, first, first + base_.items, end, targetH, nullptr);
      baseWanted_ = 0;
    } else {
      if (base_.items) CopyFromBase({0, 0, targetW, targetH});
      DrawPass(list, first, from, end, targetH, nullptr);
    }
    ++stats_.fullRepaints;
    stats_.repaintedPixels += static_cast<std::uint64_t>(targetW) * static_cast<std::uint64_t>(targetH);
  } else {
    for (const PixelRect& r : damage_.Rects()) {
      if (base_.items) CopyFromBase(r);
      DrawPass(list, first, from, end, targetH, &r);
      stats_.repaintedPixels += static_cast<std::uint64_t>(r.w) * static_cast<std::uint64_t>(r.h);
    }
    ++stats_.partialRepaints;
  }
  if (debugDamage_) OutlineDamage(whole);
  damage_.EndFrame(list.background);
}

void SdlRenderer::DrawPass(const DrawList& list, size_t first, size_t from, size_t to, int targetH,
                           const PixelRect* area) {
  area_ = area;
  SetClip(nullptr);
  const SDL_Color bg = ToSdl(list.background);
  SDL_SetRenderDrawColor(renderer_, bg.r, bg.g, bg.b, bg.a);
  if (from == first && area) {
    // A clear ignores the clip: fill the rectangle with the background instead.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    const SDL_Rect fill = SdlRect(*area);
    SDL_RenderFillRect(renderer_, &fill);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  } else if (from == first) {
    SDL_RenderClear(renderer_);
  }  // (from later on: drawn over what the items before `from` left there)
  clipStack_.clear();
  batchVerts_.clear();
  batchIdx_.clear();
  batchOpen_ = false;
  // Signatures of this frame (when tracked), one per item from `first`.
  std::vector<ItemSig>* sigs = damage_.Drawing();
  const bool haveSigs = sigs && sigs->size() == order_.size() - first;
  for (size_t oi = from; oi < to && oi < order_.size(); ++oi) {
    const std::uint32_t idx = order_[oi];
    const DrawItem& it = list.items[idx];
    ItemSig* sig = haveSigs ? &(*sigs)[oi - first] : nullptr;
    if (area && sig && (it.kind == DrawKind::Mesh || it.kind == DrawKind::Text) && !sig->bounds.Overlaps(*area))
      continue;
    drawingSig_ = sig;
    switch (it.kind) {
      case DrawKind::Mesh:
        DrawMesh(list, it, targetH);
        break;
      case DrawKind::Text:
        FlushBatch();
        if (it.textIndex < list.texts.size()) DrawText(list.texts[it.textIndex], targetH);
        break;
      case DrawKind::ClipPush: {
        FlushBatch();
        PushClipRect(it.clip, targetH);
        SetClip(&clipStack_.back());
        break;
      }
      case DrawKind::ClipPop:
        FlushBatch();
        if (!clipStack_.empty()) clipStack_.pop_back();
        SetClip(clipStack_.empty() ? nullptr : &clipStack_.back());
        break;
    }
  }
  FlushBatch();
  drawingSig_ = nullptr;
  area_ = nullptr;
  SetClip(nullptr);
}

// ---- The base layer ------------------------------------------------------------------------

bool SdlRenderer::BaseReachable() const {
  return target_ && !retainFrame_ && drawingInto_ < 0 && viewport_.x == 0 && viewport_.y == 0 &&
         target_->format->format == SDL_PIXELFORMAT_ARGB8888 && !SDL_MUSTLOCK(target_) && target_->w == surfW_ &&
         target_->h == surfH_;
}

size_t SdlRenderer::BaseItems(size_t lead) {
  // Up to the last large item (an eighth of the target or more) outside every clip: what is
  // costly to draw again; the small ones after it are more likely to change.
  const std::vector<ItemSig>* sigs = damage_.Drawing();
  if (!sigs) return 0;
  const long long large = static_cast<long long>(surfW_) * surfH_ / 8;
  size_t items = 0;
  int depth = 0;
  for (size_t k = 0; k < lead && k < sigs->size(); ++k) {
    const ItemSig& s = (*sigs)[k];
    if (s.kind == DrawKind::ClipPush) ++depth;
    else if (s.kind == DrawKind::ClipPop) depth = std::max(0, depth - 1);
    else if (depth == 0 && s.bounds.Area() >= large) items = k + 1;
  }
  return items;
}

void SdlRenderer::KeepBase(size_t first, size_t items) {
  SDL_RenderFlush(renderer_);  // what SDL has queued is part of it
  const int w = target_->w, h = target_->h;
  const size_t row = static_cast<size_t>(w) * 4;
  if (base_.w != w || base_.h != h) {
    base_.pixels.assign(row * static_cast<size_t>(h), 0);
    base_.w = w;
    base_.h = h;
  }
  for (int y = 0; y < h; ++y)
    std::memcpy(base_.pixels.data() + row * static_cast<size_t>(y),
                static_cast<const Uint8*>(target_->pixels) + static_cast<size_t>(y) * static_cast<size_t>(target_->pitch), row);
  base_.first = first;
  base_.items = items;
  ++stats_.baseLayersMade;
}

void SdlRenderer::CopyFromBase(const PixelRect& area) {
  PixelRect r;
  if (!area.Intersect({0, 0, base_.w, base_.h}, r)) return;
  SDL_RenderFlush(renderer_);  // what SDL has queued lies below
  const size_t row = static_cast<size_t>(base_.w) * 4;
  for (int y = r.y; y < r.y + r.h; ++y)
    std::memcpy(static_cast<Uint8*>(target_->pixels) + static_cast<size_t>(y) * static_cast<size_t>(target_->pitch) +
                    static_cast<size_t>(r.x) * 4,
                base_.pixels.data() + row * static_cast<size_t>(y) + static_cast<size_t>(r.x) * 4, static_cast<size_t>(r.w) * 4);
  ++stats_.baseRepaints;
}

// ---- Fit groups and clips ------------------------------------------------------------------

void SdlRenderer::MeasureFitGroups(const DrawList& list) {
  groupPx_.fill(0);
  for (const TextItem& t : list.texts) {
    if (t.fitGroup == 0 || t.fitGroup > kMaxFitGroups || !t.text || t.text->empty() || !t.fontFile) continue;
    const TextEntry* e = FindOrBuildText(t);
    if (!e || e->metrics.pixelSize <= 0) continue;
    int& g = groupPx_[t.fitGroup];
    g = g == 0 ? e->metrics.pixelSize : std::min(g, e->metrics.pixelSize);
  }
}

void SdlRenderer::PushClipRect(const Rect& r, int targetH) {
  clipStack_.push_back(ClipInPixels(r, targetH, clipStack_.empty() ? nullptr : &clipStack_.back()));
}

void SdlRenderer::SetClip(const PixelRect* r) {
  PixelRect both;
  if (area_) {
    // Repainting a damage rectangle: the list's clip within it.
    if (!r) r = area_;
    else if (r->Intersect(*area_, both)) r = &both;
    else r = &both, both = {0, 0, 0, 0};
  }
  if (r && (r->w <= 0 || r->h <= 0)) {
    // SDL treats an empty clip rectangle as "no clipping"; clip to a point outside instead.
    SDL_Rect none{-2, -2, 1, 1};
    SDL_RenderSetClipRect(renderer_, &none);
    clip_ = {0, 0, 0, 0};
    return;
  }
  if (!r) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    clip_ = {0, 0, surfW_, surfH_};
    return;
  }
  const SDL_Rect clip = SdlRect(*r);
  SDL_RenderSetClipRect(renderer_, &clip);
  clip_ = clip;
}

// ---- Meshes and quads ----------------------------------------------------------------------

void SdlRenderer::DrawMesh(const DrawList& list, const DrawItem& it, int targetH) {
  if (it.vertexCount < 3 || it.firstVertex + it.vertexCount > list.vertices.size()) return;
  SDL_Texture* tex = nullptr;
  SDL_Surface* pixels = nullptr;
  if (it.sprite) {
    tex = SpriteTexture(it.sprite, it.spritePixels, nullptr, &pixels);
    if (!tex) return;  // could not rasterise: draw nothing rather than a white box
  } else if (it.renderTexture >= 0) {
    // Render textures can be destroyed while a list still names them, and the one being drawn into
    // cannot be sampled; such meshes are left out.
    if (it.renderTexture >= static_cast<int>(renderTextures_.size()) || it.renderTexture == drawingInto_) return;
    tex = renderTextures_[static_cast<size_t>(it.renderTexture)].tex;
    if (!tex) return;
  }
  auto conv = [targetH](const Vertex& v) {
    SDL_Vertex o;
    o.position = {v.pos.x, static_cast<float>(targetH) - v.pos.y};
    o.color = ToSdl(v.color);
    o.tex_coord = {v.uv.x, v.uv.y};
    return o;
  };
  // Quads are recognised by their repeated corners, with triangles given as 0 1 2 and 0 2 3:
  // vertex 3 must equal vertex 0 and vertex 4 vertex 2, in position, uv and colour.
  auto same = [](const Vertex& a, const Vertex& b) { return a.pos == b.pos && a.uv == b.uv && a.color == b.color; };
  const Vertex* v = list.vertices.data() + it.firstVertex;
  const std::uint32_t n = it.vertexCount;
  std::uint32_t k = 0;

  if (software_) {
    // Quads one by one as (rotated) copies: see DrawQuad.
    for (; k + 6 <= n && same(v[k], v[k + 3]) && same(v[k + 2], v[k + 4]); k += 6) {
      const SDL_Vertex q[4] = {conv(v[k]), conv(v[k + 1]), conv(v[k + 2]), conv(v[k + 5])};
      DrawQuad(tex, pixels, q);
    }
    // The loop stops at the first six vertices that are no quad, and everything after that goes
    // out as triangles. Quads are drawn at once and the triangles follow, so the order within the
    // mesh is kept.
    if (k + 3 <= n) {
      batchTex_ = tex;
      batchOpen_ = true;
    }
  } else {
    // Neighbouring meshes with the same texture share one draw call. batchOpen_ is needed beside
    // the pointer because a null texture is a valid batch of plain coloured triangles.
    if (batchOpen_ && tex != batchTex_) FlushBatch();
    batchTex_ = tex;
    batchOpen_ = true;
    // Quads as four vertices and six indices (bl, tl, tr / bl, tr, br).
    for (; k + 6 <= n && same(v[k], v[k + 3]) && same(v[k + 2], v[k + 4]); k += 6) {
      const int base = static_cast<int>(batchVerts_.size());
      batchVerts_.push_back(conv(v[k]));
      batchVerts_.push_back(conv(v[k + 1]));
      batchVerts_.push_back(conv(v[k + 2]));
      batchVerts_.push_back(conv(v[k + 5]));
      const int q[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
      batchIdx_.insert(batchIdx_.end(), q, q + 6);
    }
  }
  for (; k + 3 <= n; k += 3) {
    const int base = static_cast<int>(batchVerts_.size());
    for (int j = 0; j < 3; ++j) {
      batchVerts_.push_back(conv(v[k + static_cast<std::uint32_t>(j)]));
      batchIdx_.push_back(base + j);
    }
  }
  // The batch is not carried over to the next item here: that item's quads are drawn immediately
  // and would otherwise end up underneath these triangles.
  if (software_) FlushBatch();
}

void SdlRenderer::DrawQuad(SDL_Texture* tex, SDL_Surface* pixels, const SDL_Vertex q[4]) {
  // q: bottom-left, top-left, top-right, bottom-right, in target pixels.
  if (measuring_) {
    float x0 = q[0].position.x, x1 = x0, y0 = q[0].position.y, y1 = y0;
    for (int i = 1; i < 4; ++i) {
      x0 = std::min(x0, q[i].position.x);
      x1 = std::max(x1, q[i].position.x);
      y0 = std::min(y0, q[i].position.y);
      y1 = std::max(y1, q[i].position.y);
    }
    const PixelRect r = PixelsAround(x0, y0, x1, y1);
    measured_ = measuredAny_ ? measured_.Join(r) : r;
    measuredAny_ = true;
    return;
  }
  if (software_) {
    // The software renderer's textured triangles overflow (and crash) on large textures and
    // sample without filtering; rectangles go through its filtered copies instead.
    const SDL_FPoint p0 = q[0].position, p1 = q[1].position, p2 = q[2].position, p3 = q[3].position;
    const SDL_Color c = q[0].color;
    const float ex = p3.x - p0.x, ey = p3.y - p0.y, fx = p1.x - p0.x, fy = p1.y - p0.y;
    const float w = std::sqrt(ex * ex + ey * ey), h = std::sqrt(fx * fx + fy * fy);
    const bool rectangle = w > 0 && h > 0 && std::fabs(ex * fx + ey * fy) <= 0.01f * w * h;
    const bool uniform = std::memcmp(&q[1].color, &c, sizeof c) == 0 && std::memcmp(&q[2].color, &c, sizeof c) == 0 &&
                         std::memcmp(&q[3].color, &c, sizeof c) == 0;
    if (rectangle && uniform) {
      const float cx = (p0.x + p2.x) * 0.5f, cy = (p0.y + p2.y) * 0.5f;
      const bool axisAligned = std::fabs(ey) < 0.01f && std::fabs(fx) < 0.01f;
      SDL_FRect d{cx - w * 0.5f, cy - h * 0.5f, w, h};
      if (axisAligned) {
        // Whole-pixel edges: the software renderer truncates positions and sizes separately,
        // which opens one-pixel seams between the pieces of a nine-slice.
        const float x0 = std::round(d.x), y0 = std::round(d.y);
        d = {x0, y0, std::round(d.x + d.w) - x0, std::round(d.y + d.h) - y0};
        if (d.w <= 0 || d.h <= 0) return;
      }
      if (!tex && axisAligned) {
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
        SDL_RenderFillRectF(renderer_, &d);
        return;
      }
      if (tex) {
        int tw = 0, th = 0;
        SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
        float u0 = q[1].tex_coord.x, u1 = q[2].tex_coord.x, v0 = q[1].tex_coord.y, v1 = q[0].tex_coord.y;
        int flip = SDL_FLIP_NONE;
        if (u0 > u1) {
          std::swap(u0, u1);
          flip |= SDL_FLIP_HORIZONTAL;
        }
        if (v0 > v1) {
          std::swap(v0, v1);
          flip |= SDL_FLIP_VERTICAL;
        }
        // Mirrored placement (the left edge is on the right of the bottom edge's direction).
        if (ex * fy - ey * fx > 0) flip ^= SDL_FLIP_VERTICAL;
        const int sx = RoundTo(u0 * tw, 0, tw), sy = RoundTo(v0 * th, 0, th);
        SDL_Rect src{sx, sy, std::max(1, RoundTo(u1 * tw, 0, tw) - sx), std::max(1, RoundTo(v1 * th, 0, th) - sy)};
        SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(tex, c.a);
        const double angle = axisAligned ? 0.0 : std::atan2(ey, ex) * 180.0 / 3.14159265358979;
        if (angle == 0.0 && flip == SDL_FLIP_NONE) CopyTexture(tex, pixels, &src, d);
        // Scaled and turned in a work surface, then blitted: the clip changes no pixel.
        else if (!TurnedCopy(tex, pixels, src, d, angle, flip))
          SDL_RenderCopyExF(renderer_, tex, &src, &d, angle, nullptr, static_cast<SDL_RendererFlip>(flip));
        SDL_SetTextureColorMod(tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex, 255);
        return;
      }
    }
  }
  const int idx[6] = {0, 1, 2, 0, 2, 3};
  if (software_) MarkClipSensitive();  // rectangles among triangles become clipped scaled copies
  SDL_RenderGeometry(renderer_, tex, q, 4, idx, 6);
  ++stats_.geometryCalls;
}

// Sends the gathered triangles in one call. It closes the batch even when nothing was gathered, so
// the next mesh starts fresh with its own texture.
void SdlRenderer::FlushBatch() {
  if (!batchVerts_.empty()) {
    if (software_) MarkClipSensitive();
    SDL_RenderGeometry(renderer_, batchTex_, batchVerts_.data(), static_cast<int>(batchVerts_.size()), batchIdx_.data(),
                       static_cast<int>(batchIdx_.size()));
    ++stats_.geometryCalls;
    batchVerts_.clear();
    batchIdx_.clear();
  }
  batchOpen_ = false;
  batchTex_ = nullptr;
}

// ---- Text quads ----------------------------------------------------------------------------

void SdlRenderer::DrawText(const TextItem& item, int targetH) {
  if (!item.text || item.text->empty() || !item.fontFile) return;
  TextEntry* e = FindOrBuildText(item);
  if (!e) return;
  // A member of a fit group that would be drawn larger than the group's size takes that size.
  TextItem shared;
  const TextItem* use = &item;
  if (item.fitGroup > 0 && item.fitGroup <= kMaxFitGroups) {
    const int g = groupPx_[item.fitGroup];
    if (g > 0 && g < e->metrics.pixelSize) {
      shared = item;
      shared.pixelSize = static_cast<float>(g);
      shared.minPixelSize = 0;
      use = &shared;
      e = FindOrBuildText(shared);
      if (!e) return;
    }
  }
  const TextItem& t = *use;
  if (measuring_) measuredEntry_ = e;
  const Affine& m = t.boxToWorld;
  const Rect& b = e->metrics.block;
  const float H = static_cast<float>(targetH);

  // One textured quad of the block, `offset` box pixels away, tinted `c`.
  auto quad = [&](Vec2 offset, Color c) {
    if (c.a <= 0.001f || !e->tex) return;
    const bool axisAligned = std::fabs(m.b) < 1e-5f && std::fabs(m.c) < 1e-5f && m.a > 0 && m.d > 0;
    if (axisAligned) {
      Vec2 lo = m.Apply({b.x + offset.x, b.y + offset.y});
      Vec2 hi = m.Apply({b.x + offset.x + b.w, b.y + offset.y + b.h});
      SDL_FRect dst{lo.x, H - hi.y, hi.x - lo.x, hi.y - lo.y};
      // Drawn at its rasterised size: land on whole pixels so glyphs stay sharp.
      if (std::fabs(dst.w - e->texW) < 0.05f && std::fabs(dst.h - e->texH) < 0.05f) {
        dst.x = std::round(dst.x);
        dst.y = std::round(dst.y);
        dst.w = static_cast<float>(e->texW);
        dst.h = static_cast<float>(e->texH);
      }
      if (measuring_) {
        const PixelRect r = PixelsAround(dst.x, dst.y, dst.x + dst.w, dst.y + dst.h);
        measured_ = measuredAny_ ? measured_.Join(r) : r;
        measuredAny_ = true;
        return;
      }
      const SDL_Color k = ToSdl(c);
      SDL_SetTextureColorMod(e->tex, k.r, k.g, k.b);
      SDL_SetTextureAlphaMod(e->tex, k.a);
      CopyTexture(e->tex, e->pixels, nullptr, dst);
      return;
    }
    // Rotated (or mirrored): a textured quad; the tint rides on the vertex colours.
    SDL_SetTextureColorMod(e->tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(e->tex, 255);
    const Vec2 corners[4] = {m.Apply({b.x + offset.x, b.y + offset.y}), m.Apply({b.x + offset.x, b.y + offset.y + b.h}),
                             m.Apply({b.x + offset.x + b.w, b.y + offset.y + b.h}), m.Apply({b.x + offset.x + b.w, b.y + offset.y})};
    DrawQuad(e->tex, e->pixels, QuadVertices(corners, ToSdl(c), H).data());
  };

  if (t.shadowColor.a > 0.001f) quad(t.shadowOffset, t.shadowColor);
  quad({0, 0}, t.color);

  // Inline sprites keep their own colours; only the label's alpha applies.
  if (t.inlineSprites && !e->inlineSprites.empty()) {
    const float scale = std::max(m.Scale().x, m.Scale().y);
    const SDL_Color k = ToSdl({1, 1, 1, t.color.a});
    for (const InlineSprite& s : e->inlineSprites) {
      if (s.index < 0 || s.index >= static_cast<int>(t.inlineSprites->size())) continue;
      Sprite sp = (*t.inlineSprites)[static_cast<size_t>(s.index)];
      if (!sp) continue;
      SDL_Surface* pixels = nullptr;
      SDL_Texture* tex = SpriteTexture(sp, std::max(s.rect.w, s.rect.h) * scale, nullptr, &pixels);
      if (!tex) continue;
      const float x0 = b.x + s.rect.x, x1 = x0 + s.rect.w;
      const float y1 = b.y + b.h - s.rect.y, y0 = y1 - s.rect.h;
      const Vec2 c[4] = {m.Apply({x0, y0}), m.Apply({x0, y1}), m.Apply({x1, y1}), m.Apply({x1, y0})};
      DrawQuad(tex, pixels, QuadVertices(c, k, H).data());
    }
  }
}

// ---- Sprites -------------------------------------------------------------------------------

int SdlRenderer::SpriteBucket(float pixels) {
  // Sizes that are zero, negative, NaN or infinite take the smallest bucket. Large ones are
  // limited before the conversion to int. A request for 100 gives 128, one for 3000 gives 2048.
  int need = pixels > 0 && std::isfinite(pixels) ? static_cast<int>(std::ceil(std::min(pixels, 1e6f))) : kMinBucket;
  int b = kMinBucket;
  while (b < need && b < kMaxBucket) b <<= 1;
  return b;
}

SDL_Texture* SdlRenderer::SpriteTexture(Sprite s, float pixels, bool* opaque, SDL_Surface** kept) {
  const int bucket = SpriteBucket(pixels);
  auto key = std::make_pair(s, bucket);
  if (auto it = sprites_.find(key); it != sprites_.end()) {
    it->second.lastUsed = frameNo_;
    if (opaque) *opaque = it->second.opaque;
    if (kept) *kept = it->second.pixels;
    return it->second.tex;
  }
  ++stats_.spriteRasterisations;
  // The largest side at the bucket size; the other keeps the aspect.
  int w = bucket, h = bucket;
  if (s->size.x >= s->size.y) h = std::max(1, static_cast<int>(std::lround(bucket * s->size.y / s->size.x)));
  else w = std::max(1, static_cast<int>(std::lround(bucket * s->size.x / s->size.y)));
  SDL_Texture* tex = nullptr;
  SDL_Surface* texPixels = nullptr;
  bool solid = false;
  if (SDL_Surface* surf = raster_.Load(s->file, w, h)) {
    solid = IsOpaque(surf);
    tex = TextureFrom(surf, &texPixels);
  }
  if (tex) {
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
  } else {
    Log::Error("Cannot rasterise sprite " + s->path + ": " + SDL_GetError());
  }
  sprites_[key] = {tex, texPixels, frameNo_, tex && solid};
  if (opaque) *opaque = tex && solid;
  if (kept) *kept = texPixels;
  return tex;
}

// ---- Scaled copies -------------------------------------------------------------------------
//
// A surface blitted with a tint or a fade (or without) after one blitted otherwise has its
// blit mapping rebuilt, and SDL allocates a little for each rebuild: so a scaled or turned copy
// drawn both ways is kept once per way (ModClass), each always blitted alike.
//
// SDL's software renderer draws a scaled copy (SDL_RenderCopyF, linear filtering, blended) by
// stretching the source rectangle into a work surface the size of the destination and
// blitting that; which source and destination rectangles it stretches depends on the clip
// at the time (SDL_PrivateUpperBlitScaled cuts both to the clip before stretching, so a
// clipped copy samples differently). CopyTexture works out the same rectangles from the
// list's own clip, makes the same stretch once (SDL_SoftStretchLinear into a surface of the
// source's format) and keeps it as a texture, then draws it as an unscaled copy: the same
// blit SDL ends with, and one that any further clip (a damage rectangle) only cuts.

SDL_Texture* SdlRenderer::TextureFrom(SDL_Surface* surf, SDL_Surface** kept) {
  *kept = nullptr;
  if (!surf) return nullptr;
  // In software a texture is a surface in memory already: made in the picture's own format
  // (the one SDL_CreateTextureFromSurface would choose for it, so its pixels are these as they
  // are), and streaming so that its pixels can be reached, the texture's memory serves as the
  // kept pixels too, and the picture's own copy goes.
  const Uint32 format = surf->format->format;
  if (software_ && (format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_ABGR8888) && !SDL_HasColorKey(surf) &&
      !SDL_MUSTLOCK(surf)) {
    SDL_Texture* tex = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STREAMING, surf->w, surf->h);
    void* mem = nullptr;
    int pitch = 0;
    if (tex && SDL_UpdateTexture(tex, nullptr, surf->pixels, surf->pitch) == 0 &&
        SDL_LockTexture(tex, nullptr, &mem, &pitch) == 0) {
      SDL_UnlockTexture(tex);  // the software renderer's texture memory stays where it is
      *kept = SDL_CreateRGBSurfaceWithFormatFrom(mem, surf->w, surf->h, 32, pitch, format);
      if (*kept) {
        SDL_FreeSurface(surf);
        return tex;
      }
    }
    if (tex) SDL_DestroyTexture(tex);
  }
  SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer_, surf);
  SDL_FreeSurface(surf);
  return tex;
}

void SdlRenderer::CopyTexture(SDL_Texture* tex, SDL_Surface* pixels, const SDL_Rect* srcIn, const SDL_FRect& d) {
  if (!prescale_ || !pixels) {
    if (software_) {
      int tw = 0, th = 0;
      SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
      const int sw = srcIn ? srcIn->w : tw, sh = srcIn ? srcIn->h : th;
      if (static_cast<int>(d.w) != sw || static_cast<int>(d.h) != sh) MarkClipSensitive();
    }
    SDL_RenderCopyF(renderer_, tex, srcIn, &d);
    return;
  }
  // As SDL_RenderCopyF: the source cut to the texture, nothing outside the target.
  SDL_Rect s{0, 0, pixels->w, pixels->h};
  if (srcIn && !SDL_IntersectRect(srcIn, &s, &s)) return;
  const SDL_FRect view{0, 0, static_cast<float>(surfW_), static_cast<float>(surfH_)};
  if (!SDL_HasIntersectionF(&d, &view)) return;
  // The software renderer truncates the destination.
  const SDL_Rect di{static_cast<int>(d.x), static_cast<int>(d.y), static_cast<int>(d.w), static_cast<int>(d.h)};
  if (di.w == s.w && di.h == s.h) {
    // Unscaled: a plain blit, from the texture itself when it is always blitted alike, else
    // from a copy kept for this way of blitting (see ModClass).
    Uint8 r = 255, g = 255, b = 255, a = 255;
    SDL_GetTextureColorMod(tex, &r, &g, &b);
    SDL_GetTextureAlphaMod(tex, &a);
    const int cls = ModClass(r, g, b, a);
    const auto first = reinterpret_cast<std::intptr_t>(SDL_GetTextureUserData(tex));
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    SDL_GetTextureBlendMode(tex, &mode);
    if (first == 0) SDL_SetTextureUserData(tex, reinterpret_cast<void*>(static_cast<std::intptr_t>(cls + 1)));
    SDL_Texture* same = first == 0 || first == cls + 1 ? nullptr : ScaledCopy(tex, pixels, s, s.w, s.h, cls, mode);
    if (!same) {
      if (mode == SDL_BLENDMODE_BLEND &&
          DirectBlit(static_cast<const Uint8*>(pixels->pixels) + static_cast<size_t>(s.y) * static_cast<size_t>(pixels->pitch) +
                         static_cast<size_t>(s.x) * 4,
                     pixels->pitch, pixels->format->format, s.w, s.h, di.x, di.y, {r, g, b, a}))
        return;
      SDL_RenderCopyF(renderer_, tex, &s, &d);
      return;
    }
    SDL_SetTextureColorMod(same, r, g, b);
    SDL_SetTextureAlphaMod(same, a);
    SDL_SetTextureBlendMode(same, mode);
    const SDL_Rect area{0, 0, s.w, s.h};
    if (mode != SDL_BLENDMODE_BLEND || !DirectBlitTexture(same, area, di.x, di.y, {r, g, b, a}))
      SDL_RenderCopy(renderer_, same, &area, &di);
    return;
  }
  if (di.w <= 0 || di.h <= 0) return;
  SDL_Rect fs = s, fd = di;
  if (di.x >= 0 && di.y >= 0 && di.x + di.w <= surfW_ && di.y + di.h <= surfH_) {
    // Inside the target: SDL cuts both rectangles to the clip before scaling.
    SDL_Rect c{0, 0, surfW_, surfH_};
    if (!clipStack_.empty()) {
      const PixelRect& l = clipStack_.back();
      if (l.w <= 0 || l.h <= 0) return;  // clipped away
      c = {std::max(l.x, 0), std::max(l.y, 0), std::min(l.x + l.w, surfW_) - std::max(l.x, 0),
           std::min(l.y + l.h, surfH_) - std::max(l.y, 0)};
      if (c.w <= 0 || c.h <= 0) return;
    }
    const double scaleW = static_cast<double>(di.w) / s.w, scaleH = static_cast<double>(di.h) / s.h;
    double dx0 = di.x, dy0 = di.y, dx1 = dx0 + di.w, dy1 = dy0 + di.h;
    double sx0 = s.x, sy0 = s.y, sx1 = sx0 + s.w, sy1 = sy0 + s.h;
    dx0 -= c.x;
    dx1 -= c.x;
    dy0 -= c.y;
    dy1 -= c.y;
    if (dx0 < 0) {
      sx0 -= dx0 / scaleW;
      dx0 = 0;
    }
    if (dx1 > c.w) {
      sx1 -= (dx1 - c.w) / scaleW;
      dx1 = c.w;
    }
    if (dy0 < 0) {
      sy0 -= dy0 / scaleH;
      dy0 = 0;
    }
    if (dy1 > c.h) {
      sy1 -= (dy1 - c.h) / scaleH;
      dy1 = c.h;
    }
    dx0 += c.x;
    dx1 += c.x;
    dy0 += c.y;
    dy1 += c.y;
    fs = {static_cast<int>(std::round(sx0)), static_cast<int>(std::round(sy0)), static_cast<int>(std::round(sx1 - sx0)),
          static_cast<int>(std::round(sy1 - sy0))};
    fd = {static_cast<int>(std::round(dx0)), static_cast<int>(std::round(dy0)), static_cast<int>(std::round(dx1 - dx0)),
          static_cast<int>(std::round(dy1 - dy0))};
    const SDL_Rect whole{0, 0, pixels->w, pixels->h};
    SDL_IntersectRect(&whole, &fs, &fs);
    SDL_IntersectRect(&c, &fd, &fd);
    if (fd.w <= 0 || fd.h <= 0 || fs.w <= 0 || fs.h <= 0) return;
  }
  // (Across the target's edge SDL stretches the whole rectangle and blits it: fs, fd as they are.)
  if (fs.w > 0xFFFF || fs.h > 0xFFFF || fd.w > 0xFFFF || fd.h > 0xFFFF) return;
  Uint8 r = 255, g = 255, b = 255, a = 255;
  SDL_GetTextureColorMod(tex, &r, &g, &b);
  SDL_GetTextureAlphaMod(tex, &a);
  SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
  SDL_GetTextureBlendMode(tex, &mode);
  SDL_Texture* scaled = ScaledCopy(tex, pixels, fs, fd.w, fd.h, ModClass(r, g, b, a), mode);
  if (!scaled) {
    MarkClipSensitive();
    SDL_RenderCopyF(renderer_, tex, srcIn, &d);
    return;
  }
  SDL_SetTextureColorMod(scaled, r, g, b);
  SDL_SetTextureAlphaMod(scaled, a);
  SDL_SetTextureBlendMode(scaled, mode);
  const SDL_Rect area{0, 0, fd.w, fd.h};  // the whole copy, or its part of a scratch buffer
  if (mode != SDL_BLENDMODE_BLEND || !DirectBlitTexture(scaled, area, fd.x, fd.y, {r, g, b, a}))
    SDL_RenderCopy(renderer_, scaled, &area, &fd);
}

SDL_Texture* SdlRenderer::ScaledCopy(SDL_Texture* tex, SDL_Surface* pixels, const SDL_Rect& src, int w, int h, int mods,
                                     SDL_BlendMode mode) {
  const ScaledKey key{tex, src.x, src.y, src.w, src.h, w, h, mods};
  auto less = [](const ScaledTex& e, const ScaledKey& k) { return e.key < k; };
  auto it = std::lower_bound(scaled_.begin(), scaled_.end(), key, less);
  if (it != scaled_.end() && !(key < it->key)) {
    it->lastUsed = frameNo_;
    return it->tex;
  }
  const size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
  if (bytes > kScaledBudget / 2) return nullptr;
  // Seen for the first time (a size in the middle of a tween, most likely): stretched into a
  // scratch buffer and drawn from there; a size drawn again later is kept. A tiny copy is
  // never kept: making it again costs less than keeping it, and its sizes (a particle's random
  // scale) never settle, so kept copies of them would keep asking for new textures.
  const Uint32 format = pixels->format->format;
  const bool tiny = bytes <= kTinyScaledBytes;
  const bool seen = !tiny && std::find(recentMisses_.begin(), recentMisses_.end(), key) != recentMisses_.end();
  if (!seen && mode == SDL_BLENDMODE_BLEND && (format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_ABGR8888) &&
      !SDL_MUSTLOCK(pixels) && bytes <= kScratchBytes) {
    if (!tiny) recentMisses_[recentNext_++ % recentMisses_.size()] = key;
    SDL_Texture* buf = Scratch(format, mods, w, h);
    SDL_Rect from = src, into{0, 0, w, h};
    SDL_Surface* stretched = buf ? StretchBuffer(format, w, h) : nullptr;
    if (stretched && Stretch(pixels, from, stretched, into)) {
      void* out = nullptr;
      int outPitch = 0;
      if (SDL_LockTexture(buf, &into, &out, &outPitch) == 0) {
        for (int y = 0; y < h; ++y)
          std::memcpy(static_cast<Uint8*>(out) + static_cast<size_t>(y) * static_cast<size_t>(outPitch),
                      static_cast<const Uint8*>(stretched->pixels) + static_cast<size_t>(y) * static_cast<size_t>(stretched->pitch),
                      static_cast<size_t>(w) * 4);
        SDL_UnlockTexture(buf);
        ++stats_.scratchCopies;
        return buf;
      }
    }
  }
  const size_t before = scaled_.size();
  TrimScaled(kScaledBudget - bytes);
  size_t kept = bytes;
  SDL_Texture* out = FillSpare(pixels, src, w, h, kept);
  if (!out) {
    // Streaming, so that its pixels can be read for blending (see DirectBlit), and stretched
    // straight into the texture's memory: no second copy of a large picture, even for a moment.
    // A small one (a scale tween of a small sprite) is made a little larger (sides rounded up
    // to 16), so that as a spare it serves the neighbouring sizes too.
    const SDL_Rect area{0, 0, w, h};
    const bool spareable = bytes <= kSmallScaledBytes && !SDL_MUSTLOCK(pixels);
    const int tw = spareable ? (w + 15) / 16 * 16 : w, th = spareable ? (h + 15) / 16 * 16 : h;
    out = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STREAMING, tw, th);
    if (!out) return nullptr;
    kept = static_cast<size_t>(tw) * static_cast<size_t>(th) * 4;
    bool made = false;
    void* mem = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(out, &area, &mem, &pitch) == 0) {
      if (SDL_Surface* into = SDL_CreateRGBSurfaceWithFormatFrom(mem, w, h, 32, pitch, format)) {
        SDL_Rect from = src;
        made = Stretch(pixels, from, into, area);
        SDL_FreeSurface(into);
      }
      SDL_UnlockTexture(out);
    }
    if (!made) {
      SDL_DestroyTexture(out);
      return nullptr;
    }
  }
  ++stats_.scaledCopies;
  if (scaled_.size() != before) it = std::lower_bound(scaled_.begin(), scaled_.end(), key, less);
  scaled_.insert(it, ScaledTex{key, out, kept, frameNo_});
  scaledBytes_ += kept;
  return out;
}

void SdlRenderer::TrimScaled(size_t budget) {
  // Least recently drawn first, until the new one fits in bytes and in count.
  while (!scaled_.empty() && (scaledBytes_ > budget || scaled_.size() >= kMaxScaled)) {
    auto oldest = scaled_.begin();
    for (auto it = scaled_.begin(); it != scaled_.end(); ++it)
      if (it->lastUsed < oldest->lastUsed) oldest = it;
    RetireScaled(oldest->tex, oldest->bytes);
    scaledBytes_ -= oldest->bytes;
    scaled_.erase(oldest);
  }
}

void SdlRenderer::RetireScaled(SDL_Texture* tex, size_t bytes) {
  Uint32 format = 0;
  int access = 0, w = 0, h = 0;
  if (bytes > kScratchBytes || SDL_QueryTexture(tex, &format, &access, &w, &h) != 0) {
    SDL_DestroyTexture(tex);
    return;
  }
  size_t drop = 0;  // the oldest spares that make room
  while (drop < spare_.size() && (spare_.size() - drop >= kMaxSpare || spareBytes_ + bytes > kSpareBudget)) {
    SDL_DestroyTexture(spare_[drop].tex);
    spareBytes_ -= spare_[drop].bytes;
    ++drop;
  }
  spare_.erase(spare_.begin(), spare_.begin() + static_cast<std::ptrdiff_t>(drop));
  spare_.push_back(SpareTex{tex, format, w, h, bytes, frameNo_});
  spareBytes_ += bytes;
}

// `src` of `pixels` stretched to w x h into the top left of a spare texture of its format,
// through the kept stretch buffer; null when none fits (or the source cannot be read
// directly). `bytes` becomes the spare's size.
SDL_Texture* SdlRenderer::FillSpare(SDL_Surface* pixels, const SDL_Rect& src, int w, int h, size_t& bytes) {
  const Uint32 format = pixels->format->format;
  if (SDL_MUSTLOCK(pixels) || bytes > kScratchBytes) return nullptr;
  // The smallest that holds it, within four times its size (a copy is drawn from its top
  // left w x h, so a larger texture serves as well).
  const size_t most = std::max(bytes * 4, kSmallScaledBytes);
  auto best = spare_.end();
  for (auto it = spare_.begin(); it != spare_.end(); ++it)
    if (it->format == format && it->w >= w && it->h >= h && it->bytes <= most && (best == spare_.end() || it->bytes < best->bytes))
      best = it;
  SDL_Surface* stretched = best == spare_.end() ? nullptr : StretchBuffer(format, w, h);
  if (!stretched) return nullptr;
  SDL_Rect from = src;
  const SDL_Rect into{0, 0, w, h};
  if (!Stretch(pixels, from, stretched, into) || SDL_UpdateTexture(best->tex, &into, stretched->pixels, stretched->pitch) != 0)
    return nullptr;
  SDL_Texture* out = best->tex;
  ++stats_.spareCopies;
  bytes = best->bytes;
  spareBytes_ -= best->bytes;
  spare_.erase(best);
  return out;
}

// Must be called before the source texture is destroyed. Copies are found by its address, and a
// later texture at the same address would otherwise be drawn with the old pixels.
void SdlRenderer::DropScaled(SDL_Texture* src) {
  auto keep = std::remove_if(scaled_.begin(), scaled_.end(), [&](const ScaledTex& e) {
    if (e.key.src != src) return false;
    // remove_if tests each element once, so destroying the texture inside the test frees each one
    // exactly once.
    SDL_DestroyTexture(e.tex);
    scaledBytes_ -= e.bytes;
    return true;
  });
  scaled_.erase(keep, scaled_.end());
}

// ---- Turned copies -------------------------------------------------------------------------
//
// A rotated or mirrored copy on the software renderer (SDL_RenderCopyExF) is made in three
// work surfaces per call: the source scaled to the destination size, that turned about its
// centre into a surface around the result, and the result blitted (blended, tinted) onto the
// target. TurnedCopy does the same steps with the same arithmetic into buffers kept from call
// to call, and blits the result from a streaming texture with the same unscaled blit, so the
// pixels are the same and nothing is allocated once the buffers are large enough.

namespace {

constexpr int kTurnGuardRows = 2;  // rows below the turned picture, as SDL allocates them
constexpr size_t kTurnBytes = size_t{1} << 20;  // the largest picture turned in kept buffers

// The box around a w x h picture turned by `angle` degrees about `center`, and the turn's
// cosine and (negated) sine, as the software renderer works them out.
void TurnedBox(int width, int height, double angle, const SDL_FPoint& center, SDL_Rect& box, double& cosv, double& sinv) {
  const double rad = angle * (M_PI / 180.0);
  const double sn = std::sin(rad), cs = std::cos(rad);
  auto turn = [&](double sx, double sy, double& dx, double& dy) {
    sx -= center.x;
    sy -= center.y;
    dx = cs * sx - sn * sy + center.x;
    dy = sn * sx + cs * sy + center.y;
  };
  double x0, y0, x1, y1, x2, y2, x3, y3;
  turn(0.5, 0.5, x0, y0);
  turn(width - 0.5, 0.5, x1, y1);
  turn(0.5, height - 0.5, x2, y2);
  turn(width - 0.5, height - 0.5, x3, y3);
  const int minx = static_cast<int>(std::floor(std::min(std::min(x0, x1), std::min(x2, x3))));
  const int maxx = static_cast<int>(std::ceil(std::max(std::max(x0, x1), std::max(x2, x3))));
  const int miny = static_cast<int>(std::floor(std::min(std::min(y0, y1), std::min(y2, y3))));
  const int maxy = static_cast<int>(std::ceil(std::max(std::max(y0, y1), std::max(y2, y3))));
  box = {minx, miny, maxx - minx, maxy - miny};
  sinv = -sn;  // the turn is clockwise on screen
  cosv = cs;
  const int quarter = static_cast<int>(angle / 90);
  if (quarter == angle / 90) {
    // Whole quarter turns are exact.
    const int q = ((quarter % 4) + 4) % 4;
    if (q & 1) {
      box.w = height;
      box.h = width;
      cosv = 0;
      sinv = q == 1 ? -1 : 1;
    } else {
      box.w = width;
      box.h = height;
      cosv = q == 0 ? 1 : -1;
      sinv = 0;
    }
  }
}

// `src` (w x h, `srcPitch` bytes a row) turned into `dst` (box.w x box.h, zeroed, `dstPitch`
// bytes a row) by a whole number of quarter turns `q`, mirrored as asked.
void TurnQuarter(const Uint8* src, int w, int h, int srcPitch, Uint8* dst, const SDL_Rect& box, int dstPitch, int q,
                 bool flipx, bool flipy) {
  const int bpp = 4;
  const int pitch = flipy ? -srcPitch : srcPitch;
  const int step = flipx ? -bpp : bpp;
  long long incx = 0, incy = 0;
  int signx = 1, signy = 1;
  switch (q) {
    case 0: incx = step; incy = pitch - static_cast<long long>(w) * incx; break;
    case 1: incx = -pitch; incy = step - incx * h; signy = -1; break;
    case 2: incx = -step; incy = -static_cast<long long>(w) * incx - pitch; signx = signy = -1; break;
    default: incx = pitch; incy = -incx * h - step; signx = -1; break;
  }
  if (flipx) signx = -signx;
  if (flipy) signy = -signy;
  const Uint8* sp = src;
  if (signx < 0) sp += static_cast<long long>(w - 1) * bpp;
  if (signy < 0) sp += static_cast<long long>(h - 1) * srcPitch;
  for (int y = 0; y < box.h; ++y, sp += incy) {
    Uint8* dp = dst + static_cast<long long>(y) * dstPitch;
    if (incx == bpp) {
      std::memcpy(dp, sp, static_cast<size_t>(box.w) * bpp);
      sp += static_cast<long long>(box.w) * bpp;
    } else {
      for (int x = 0; x < box.w; ++x, sp += incx, dp += bpp) std::memcpy(dp, sp, bpp);
    }
  }
}

// `src` turned by any angle with bilinear filtering (16.16 fixed point), as SDL's rotozoomer.
void TurnSmooth(const Uint8* src, int w, int h, int srcPitch, Uint8* dst, const SDL_Rect& box, int dstPitch, int isin,
                int icos, bool flipx, bool flipy, const SDL_FPoint& center) {
  const int sw = w - 1, sh = h - 1;
  const int cx = static_cast<int>(center.x * 65536.0), cy = static_cast<int>(center.y * 65536.0);
  constexpr int kHalf = 1 << 15;
  for (int y = 0; y < box.h; ++y) {
    Uint8* pc = dst + static_cast<long long>(y) * dstPitch;
    const double srcX = (box.x + 0 + 0.5 - center.x);
    const double srcY = (box.y + y + 0.5 - center.y);
    int sdx = static_cast<int>((icos * srcX - isin * srcY) + cx - kHalf);
    int sdy = static_cast<int>((isin * srcX + icos * srcY) + cy - kHalf);
    for (int x = 0; x < box.w; ++x, sdx += icos, sdy += isin, pc += 4) {
      int dx = sdx >> 16, dy = sdy >> 16;
      if (flipx) dx = sw - dx;
      if (flipy) dy = sh - dy;
      if (!(dx > -1 && dy > -1 && dx < w - 1 && dy < h - 1)) continue;
      const Uint8* p = src + static_cast<long long>(srcPitch) * dy + static_cast<long long>(dx) * 4;
      const Uint8 *c00 = p, *c01 = p + 4, *c10 = p + srcPitch, *c11 = p + srcPitch + 4;
      if (flipx) {
        std::swap(c00, c01);
        std::swap(c10, c11);
      }
      if (flipy) {
        std::swap(c00, c10);
        std::swap(c01, c11);
      }
      const int ex = sdx & 0xffff, ey = sdy & 0xffff;
      for (int ch = 0; ch < 4; ++ch) {
        const int t1 = ((((c01[ch] - c00[ch]) * ex) >> 16) + c00[ch]) & 0xff;
        const int t2 = ((((c11[ch] - c10[ch]) * ex) >> 16) + c10[ch]) & 0xff;
        pc[ch] = static_cast<Uint8>((((t2 - t1) * ey) >> 16) + t1);
      }
    }
  }
}

// Kept buffers start at the size first asked for (a start's few frames need no more), at least
// 64 on a side (so that the small sprites' tweens in play do not remake them again and again),
// then grow in steps, so that a tween's slowly growing sizes do not remake them often.
int ScratchSide(int need, int had) {
  if (need <= had) return had;
  return had == 0 ? std::max(need, 64) : std::max(need + need / 2, 64);
}

}  // namespace

SDL_Surface* SdlRenderer::StretchBuffer(Uint32 format, int w, int h) {
  // One buffer for each of the two byte orders sprites come in, so that copies of both in one
  // frame do not remake it; any other format takes the first one's place.
  SDL_Surface*& buf = stretch_[format == SDL_PIXELFORMAT_ABGR8888 ? 1 : 0];
  if (buf && buf->w >= w && buf->h >= h && buf->format->format == format) return buf;
  const bool same = buf && buf->format->format == format;
  const int nw = ScratchSide(w, same ? buf->w : 0), nh = ScratchSide(h, same ? buf->h : 0);
  if (buf) SDL_FreeSurface(buf);
  buf = SDL_CreateRGBSurfaceWithFormat(0, nw, nh, 32, format);
  return buf;
}

SDL_Texture* SdlRenderer::Scratch(Uint32 format, int mods, int w, int h) {
  ScratchTex& buf = scratchTex_[static_cast<size_t>((format == SDL_PIXELFORMAT_ARGB8888 ? 0 : 4) + mods)];
  if (buf.tex && buf.w >= w && buf.h >= h) return buf.tex;
  const int nw = ScratchSide(w, buf.w), nh = ScratchSide(h, buf.h);
  SDL_Texture* t = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STREAMING, nw, nh);
  if (!t) return nullptr;
  if (buf.tex) SDL_DestroyTexture(buf.tex);
  buf = {t, nw, nh};
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  return t;
}

bool SdlRenderer::TurnedCopy(SDL_Texture* tex, SDL_Surface* pixels, const SDL_Rect& srcIn, const SDL_FRect& d, double angle,
                             int flip) {
  if (!ownTurns_ || !software_ || !pixels || SDL_MUSTLOCK(pixels)) return false;
  const Uint32 format = pixels->format->format;
  if (format != SDL_PIXELFORMAT_ARGB8888 && format != SDL_PIXELFORMAT_ABGR8888) return false;
  // Drawn straight at the target's origin (the viewport's offset is not applied here).
  if (!retainFrame_ && drawingInto_ < 0 && (viewport_.x != 0 || viewport_.y != 0)) return false;
  SDL_BlendMode mode = SDL_BLENDMODE_NONE;
  SDL_ScaleMode scale = SDL_ScaleModeNearest;
  if (SDL_GetTextureBlendMode(tex, &mode) != 0 || mode != SDL_BLENDMODE_BLEND) return false;
  if (SDL_GetTextureScaleMode(tex, &scale) != 0 || scale != SDL_ScaleModeLinear) return false;
  SDL_Rect src{0, 0, pixels->w, pixels->h};
  if (!SDL_IntersectRect(&srcIn, &src, &src)) return true;  // as SDL: nothing to draw
  const SDL_Rect fin{static_cast<int>(d.x), static_cast<int>(d.y), static_cast<int>(d.w), static_cast<int>(d.h)};
  if (fin.w <= 0 || fin.h <= 0) return true;  // a picture of no pixels turns into none
  // A large one (a whole-screen picture turning) is left to SDL's work surfaces rather than
  // growing the kept buffers to it.
  if (static_cast<size_t>(fin.w) * static_cast<size_t>(fin.h) * 4 > kTurnBytes) return false;
  const SDL_FPoint center{d.w / 2.0f, d.h / 2.0f};

  // 1. The source rectangle at the destination size, in the renderer's usual ARGB order (or
  // the source itself when it is already that).
  const Uint8* from = static_cast<const Uint8*>(pixels->pixels);
  int fromW = pixels->w, fromH = pixels->h, fromPitch = pixels->pitch;
  Uint32 turnedFormat = format;
  const bool whole = src.x == 0 && src.y == 0 && src.w == pixels->w && src.h == pixels->h;
  if (!(whole && src.w == fin.w && src.h == fin.h)) {
    SDL_Surface* stretched = StretchBuffer(format, fin.w, fin.h);
    if (!stretched) return false;
    Uint8* into = static_cast<Uint8*>(stretched->pixels);
    const size_t intoPitch = static_cast<size_t>(stretched->pitch);
    SDL_Rect area{0, 0, fin.w, fin.h};
    if (src.w == fin.w && src.h == fin.h) {
      // Cropped, not scaled: the rows as they are.
      for (int y = 0; y < fin.h; ++y)
        std::memcpy(into + static_cast<size_t>(y) * intoPitch,
                    from + static_cast<size_t>(src.y + y) * static_cast<size_t>(fromPitch) + static_cast<size_t>(src.x) * 4,
                    static_cast<size_t>(fin.w) * 4);
    } else if (SDL_SoftStretchLinear(pixels, &src, stretched, &area) != 0) {
      return false;
    }
    if (format == SDL_PIXELFORMAT_ABGR8888) {
      // Into ARGB: red and blue change places (each channel is filtered alike).
      for (int y = 0; y < fin.h; ++y) {
        Uint8* p = into + static_cast<size_t>(y) * intoPitch;
        for (int x = 0; x < fin.w; ++x, p += 4) std::swap(p[0], p[2]);
      }
    }
    from = into;
    fromW = fin.w;
    fromH = fin.h;
    fromPitch = stretched->pitch;
    turnedFormat = SDL_PIXELFORMAT_ARGB8888;
  }

  // 2. Turned about the centre into a zeroed buffer around the result.
  SDL_Rect box;
  double cosv = 1, sinv = 0;
  TurnedBox(fin.w, fin.h, angle, center, box, cosv, sinv);
  if (box.w <= 0 || box.h <= 0) return true;
  Uint8 r = 255, g = 255, b = 255, a = 255;
  SDL_GetTextureColorMod(tex, &r, &g, &b);
  SDL_GetTextureAlphaMod(tex, &a);
  SDL_Texture* buf = Scratch(turnedFormat, ModClass(r, g, b, a), box.w, box.h + kTurnGuardRows);
  if (!buf) return false;
  const SDL_Rect area{0, 0, box.w, box.h};
  void* out = nullptr;
  int outPitch = 0;
  if (SDL_LockTexture(buf, &area, &out, &outPitch) != 0) return false;
  Uint8* dst = static_cast<Uint8*>(out);
  for (int y = 0; y < box.h; ++y)
    std::memset(dst + static_cast<size_t>(y) * static_cast<size_t>(outPitch), 0, static_cast<size_t>(box.w) * 4);
  const bool fx = (flip & SDL_FLIP_HORIZONTAL) != 0, fy = (flip & SDL_FLIP_VERTICAL) != 0;
  const int quarter = static_cast<int>(angle / 90);
  if (quarter == angle / 90)
    TurnQuarter(from, fromW, fromH, fromPitch, dst, box, outPitch, ((quarter % 4) + 4) % 4, fx, fy);
  else
    TurnSmooth(from, fromW, fromH, fromPitch, dst, box, outPitch, static_cast<int>(sinv * 65536.0),
               static_cast<int>(cosv * 65536.0), fx, fy, center);
  // 3. Blitted unscaled with the texture's tint and alpha.
  const SDL_Rect at{fin.x + box.x, fin.y + box.y, box.w, box.h};
  const bool blended = DirectBlit(dst, outPitch, turnedFormat, box.w, box.h, at.x, at.y, {r, g, b, a});
  SDL_UnlockTexture(buf);
  if (!blended) {
    SDL_SetTextureColorMod(buf, r, g, b);
    SDL_SetTextureAlphaMod(buf, a);
    SDL_RenderCopy(renderer_, buf, &area, &at);
  }
  ++stats_.turnedCopies;
  return true;
}

// ---- Direct blits ---------------------------------------------------------------------------
//
// A tinted or faded copy goes through the software renderer's general blit, one pixel at a
// time with four divisions per channel, and an untinted sprite (its red and blue the other way
// round from the frame's) through a one-pixel-at-a-time blend too. On a target whose pixels
// this renderer can reach (the headless surface), such blits are done here instead with the
// same arithmetic four pixels at a time (platform/render/Blend.h), clipped as SDL clips a
// blit. Before the first, the two are compared on a pattern of pixels and tints; if they
// differ in one byte, SDL's are kept.

bool SdlRenderer::DirectBlitsAgree() {
  if (blitCheck_ != 0) return blitCheck_ > 0;
  blitCheck_ = -1;
  constexpr int W = 61, H = 17;  // not a multiple of four wide: the row ends too
  for (Uint32 format : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ABGR8888}) {
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, format);
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_ARGB8888);
    std::vector<Uint8> mine(static_cast<size_t>(W) * H * 4), start(mine.size());
    bool same = src && dst && src->pitch == W * 4 && dst->pitch == W * 4;
    Uint32 seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    const blend::Tint tints[] = {{255, 255, 255, 128}, {200, 10, 255, 255}, {3, 250, 77, 200}, {0, 0, 0, 1}, {}};
    for (const blend::Tint& t : tints) {
      if (!same) break;
      for (size_t i = 0; i < mine.size(); i += 4) {
        const Uint32 v = next();
        std::memcpy(static_cast<Uint8*>(src->pixels) + i, &v, 4);
        const Uint32 e = (i / 4) % 7;  // some fully transparent and fully opaque pixels
        if (e == 0) static_cast<Uint8*>(src->pixels)[i + 3] = 0;
        if (e == 1) static_cast<Uint8*>(src->pixels)[i + 3] = 255;
        const Uint32 w = next();
        std::memcpy(start.data() + i, &w, 4);
      }
      std::memcpy(dst->pixels, start.data(), start.size());
      mine = start;
      SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_BLEND);
      SDL_SetSurfaceColorMod(src, t.r, t.g, t.b);
      SDL_SetSurfaceAlphaMod(src, t.a);
      same = SDL_BlitSurface(src, nullptr, dst, nullptr) == 0;
      const bool plain = ModClass(t.r, t.g, t.b, t.a) == 0;
      if (plain && format != SDL_PIXELFORMAT_ABGR8888) continue;
      if (plain) blend::BlendSwapped(mine.data(), W * 4, static_cast<const Uint8*>(src->pixels), W * 4, W, H);
      else
        blend::BlendTinted(mine.data(), W * 4, static_cast<const Uint8*>(src->pixels), W * 4, W, H,
                           format == SDL_PIXELFORMAT_ABGR8888, t);
      same = same && std::memcmp(mine.data(), dst->pixels, mine.size()) == 0;
    }
    if (src) SDL_FreeSurface(src);
    if (dst) SDL_FreeSurface(dst);
    if (!same) {
      Log::Info("Tinted blits are left to SDL: its arithmetic differs here");
      return false;
    }
  }
  blitCheck_ = 1;
  return true;
}

bool SdlRenderer::DirectBlit(const Uint8* src, int srcPitch, Uint32 format, int w, int h, int x, int y, SDL_Color mods) {
  if (!ownBlits_ || !target_ || retainFrame_ || drawingInto_ >= 0 || viewport_.x != 0 || viewport_.y != 0 || measuring_)
    return false;
  if (format != SDL_PIXELFORMAT_ARGB8888 && format != SDL_PIXELFORMAT_ABGR8888) return false;
  // Untinted and unfaded: SDL's blit of the other red-blue order is done here; of the same
  // order it is left to SDL (a blend of its own, already fast).
  const bool plain = ModClass(mods.r, mods.g, mods.b, mods.a) == 0;
  if (plain && format != SDL_PIXELFORMAT_ABGR8888) return false;
  if (target_->format->format != SDL_PIXELFORMAT_ARGB8888 || SDL_MUSTLOCK(target_)) return false;
  if (target_->w != surfW_ || target_->h != surfH_ || !DirectBlitsAgree()) return false;
  // As SDL_BlitSurface: the destination cut to the clip (itself cut to the target), the source
  // moved along with it.
  SDL_Rect clip = clip_;
  const SDL_Rect all{0, 0, target_->w, target_->h};
  if (!SDL_IntersectRect(&clip, &all, &clip)) return true;
  int sx = 0, sy = 0;
  if (x < clip.x) {
    sx = clip.x - x;
    w -= sx;
    x = clip.x;
  }
  if (y < clip.y) {
    sy = clip.y - y;
    h -= sy;
    y = clip.y;
  }
  w = std::min(w, clip.x + clip.w - x);
  h = std::min(h, clip.y + clip.h - y);
  if (w <= 0 || h <= 0) return true;
  SDL_RenderFlush(renderer_);  // what SDL has queued lies below
  Uint8* to = static_cast<Uint8*>(target_->pixels) + static_cast<size_t>(y) * static_cast<size_t>(target_->pitch) +
              static_cast<size_t>(x) * 4;
  const Uint8* from = src + static_cast<size_t>(sy) * static_cast<size_t>(srcPitch) + static_cast<size_t>(sx) * 4;
  if (plain) blend::BlendSwapped(to, target_->pitch, from, srcPitch, w, h);
  else blend::BlendTinted(to, target_->pitch, from, srcPitch, w, h, format == SDL_PIXELFORMAT_ABGR8888, {mods.r, mods.g, mods.b, mods.a});
  ++stats_.directBlits;
  return true;
}

bool SdlRenderer::DirectBlitTexture(SDL_Texture* tex, const SDL_Rect& area, int x, int y, SDL_Color mods) {
  if (!ownBlits_ || !target_) return false;
  int access = 0;
  Uint32 format = 0;
  if (SDL_QueryTexture(tex, &format, &access, nullptr, nullptr) != 0 || access != SDL_TEXTUREACCESS_STREAMING) return false;
  void* p = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(tex, &area, &p, &pitch) != 0) return false;
  const bool done = DirectBlit(static_cast<const Uint8*>(p), pitch, format, area.w, area.h, x, y, mods);
  SDL_UnlockTexture(tex);
  return done;
}

// ---- Eviction ------------------------------------------------------------------------------

void SdlRenderer::Evict() {
  auto keep = std::remove_if(scaled_.begin(), scaled_.end(), [&](const ScaledTex& e) {
    if (e.lastUsed + kScaledKeepFrames >= frameNo_) return false;
    RetireScaled(e.tex, e.bytes);
    scaledBytes_ -= e.bytes;
    return true;
  });
  scaled_.erase(keep, scaled_.end());
  // Spares not taken again for a long while are destroyed, oldest first, but only down to a
  // floor that is kept for good: the rare sizes of steady play (a tween's odd frame, a
  // particle's random scale) then still find a spare to be drawn into, where a new texture
  // would allocate in the middle of play. (spare_ is oldest first.)
  size_t aged = 0;
  while (aged < spare_.size() && spareBytes_ > kSpareFloor && spare_[aged].retired + kSpareKeepFrames < frameNo_) {
    SDL_DestroyTexture(spare_[aged].tex);
    spareBytes_ -= spare_[aged].bytes;
    ++aged;
  }
  spare_.erase(spare_.begin(), spare_.begin() + static_cast<std::ptrdiff_t>(aged));
  for (auto it = texts_.begin(); it != texts_.end();) {
    if (it->second->lastUsed + kTextKeepFrames < frameNo_) {
      if (it->second->tex) {
        DropScaled(it->second->tex);
        SDL_DestroyTexture(it->second->tex);
      }
      if (it->second->pixels) SDL_FreeSurface(it->second->pixels);
      it = texts_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = sprites_.begin(); it != sprites_.end();) {
    if (it->second.lastUsed + kSpriteKeepFrames < frameNo_) {
      if (it->second.tex) {
        DropScaled(it->second.tex);
        SDL_DestroyTexture(it->second.tex);
      }
      if (it->second.pixels) SDL_FreeSurface(it->second.pixels);
      it = sprites_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = fonts_.begin(); it != fonts_.end();) {
    if (it->second.lastUsed + kFontKeepFrames < frameNo_) {
      if (it->second.font) TTF_CloseFont(it->second.font);
      it = fonts_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace platform
