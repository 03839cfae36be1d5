// SdlRenderer: the draw list on SDL_Renderer.
//
// Index:
//   [frame]     Submit, Represent, ReadPixels, render textures
//   [draw]      sorting, mesh batching, clipping, text quads
//   [sprites]   SVG rasterisation per size bucket
//   [text]      in SdlTextLayout.cpp: the text cache, line breaking, shrink-to-fit, rasterisation
//   [evict]     dropping what has not been drawn for a while
#include "platform/sdl/SdlRenderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <numeric>

#include "platform/Log.h"
#include "platform/render/FontSet.h"
#include "platform/sdl/SdlPixels.h"

namespace platform {

namespace {

constexpr int kMinBucket = 16;
constexpr int kMaxBucket = 2048;
constexpr std::uint64_t kTextKeepFrames = 120;
constexpr std::uint64_t kSpriteKeepFrames = 1800;
constexpr std::uint64_t kFontKeepFrames = 600;
constexpr std::uint64_t kEvictPeriod = 60;

using sdlpx::RoundTo;
using sdlpx::ToInt;

Uint8 ToByte(float v) { return static_cast<Uint8>(std::lround(Clamp01(v) * 255.f)); }
SDL_Color ToSdl(Color c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }

// Corners bottom-left, top-left, top-right, bottom-right (world) as a full-texture quad.
std::array<SDL_Vertex, 4> QuadVertices(const Vec2 c[4], SDL_Color k, float targetH) {
  static constexpr SDL_FPoint uv[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
  std::array<SDL_Vertex, 4> v;
  for (size_t i = 0; i < 4; ++i) v[i] = {{c[i].x, targetH - c[i].y}, k, uv[i]};
  return v;
}

// Whether every pixel of a rasterised sprite is fully opaque.
bool IsOpaque(SDL_Surface* s) {
  if (!s->format->Amask) return true;
  if (SDL_LockSurface(s) != 0) return false;
  bool opaque = true;
  for (int y = 0; y < s->h && opaque; ++y) {
    const Uint8* row = static_cast<const Uint8*>(s->pixels) + static_cast<size_t>(y) * static_cast<size_t>(s->pitch);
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

// ============================================================================================
// [frame]
// ============================================================================================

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
}

SdlRenderer::~SdlRenderer() {
  for (auto& [k, e] : texts_)
    if (e->tex) SDL_DestroyTexture(e->tex);
  for (auto& [k, s] : sprites_)
    if (s.tex) SDL_DestroyTexture(s.tex);
  for (auto& [k, f] : fonts_)
    if (f.font) TTF_CloseFont(f.font);
  for (auto& r : renderTextures_)
    if (r.tex) SDL_DestroyTexture(r.tex);
  if (frame_) SDL_DestroyTexture(frame_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
}

Vec2 SdlRenderer::OutputSize() const {
  if (viewport_.w > 0 && viewport_.h > 0) return {static_cast<float>(viewport_.w), static_cast<float>(viewport_.h)};
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

void SdlRenderer::SetViewport(SDL_Rect viewport) { viewport_ = viewport; }

void SdlRenderer::OnTargetsReset() {
  if (frame_) SDL_DestroyTexture(frame_);
  frame_ = nullptr;
  frameW_ = frameH_ = 0;
}

void SdlRenderer::Submit(const DrawList& list) {
  ++frameNo_;
  ++stats_.frames;
  const int vw = std::max(1, viewport_.w), vh = std::max(1, viewport_.h);
  if (retainFrame_) {
    if (!frame_ || frameW_ != vw || frameH_ != vh) {
      if (frame_) SDL_DestroyTexture(frame_);
      frame_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, vw, vh);
      frameW_ = vw;
      frameH_ = vh;
      if (!frame_) Log::Error(std::string("Cannot create the frame texture: ") + SDL_GetError());
      else SDL_SetTextureBlendMode(frame_, SDL_BLENDMODE_NONE);
    }
    if (frame_) {
      SDL_SetRenderTarget(renderer_, frame_);
      SDL_RenderSetViewport(renderer_, nullptr);
      Draw(list, vw, vh);
      SDL_SetRenderTarget(renderer_, nullptr);
      Represent();
    }
  } else {
    SDL_RenderSetViewport(renderer_, &viewport_);
    Draw(list, vw, vh);
    SDL_RenderPresent(renderer_);
  }
  if (frameNo_ % kEvictPeriod == 0) Evict();
}

void SdlRenderer::Represent() {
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
  if (retainFrame_) {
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
  if (retainFrame_) SDL_SetRenderTarget(renderer_, prev);
  return ok;
}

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
      renderTextures_[i] = {t, width, height};
      return static_cast<int>(i);
    }
  renderTextures_.push_back({t, width, height});
  return static_cast<int>(renderTextures_.size() - 1);
}

void SdlRenderer::RenderInto(int id, const DrawList& list) {
  if (id < 0 || id >= static_cast<int>(renderTextures_.size()) || !renderTextures_[static_cast<size_t>(id)].tex) return;
  const RenderTex& rt = renderTextures_[static_cast<size_t>(id)];
  SDL_Texture* prev = SDL_GetRenderTarget(renderer_);
  SDL_SetRenderTarget(renderer_, rt.tex);
  SDL_RenderSetViewport(renderer_, nullptr);
  drawingInto_ = id;
  Draw(list, rt.w, rt.h);
  drawingInto_ = -1;
  SDL_SetRenderTarget(renderer_, prev);
}

void SdlRenderer::DestroyRenderTexture(int id) {
  if (id < 0 || id >= static_cast<int>(renderTextures_.size())) return;
  RenderTex& rt = renderTextures_[static_cast<size_t>(id)];
  if (rt.tex) SDL_DestroyTexture(rt.tex);
  rt = {};
}

SdlRenderer::Stats SdlRenderer::GetStats() const {
  Stats s = stats_;
  s.cachedTexts = texts_.size();
  s.cachedSprites = sprites_.size();
  s.openFonts = 0;
  for (auto& [k, f] : fonts_)
    if (f.font) ++s.openFonts;
  return s;
}

// ============================================================================================
// [draw]
// ============================================================================================

void SdlRenderer::SortItems(const DrawList& list) {
  const size_t n = list.items.size();
  order_.resize(n);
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

size_t SdlRenderer::FirstVisible(const DrawList& list, int targetW, int targetH) {
  size_t first = 0;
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
    if (!solid || x0 > 0 || y0 > 0 || x1 < W || y1 < H) continue;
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

void SdlRenderer::Draw(const DrawList& list, int targetW, int targetH) {
  SDL_RenderSetClipRect(renderer_, nullptr);
  const SDL_Color bg = ToSdl(list.background);
  SDL_SetRenderDrawColor(renderer_, bg.r, bg.g, bg.b, bg.a);
  SDL_RenderClear(renderer_);
  SortItems(list);
  clipStack_.clear();
  batchVerts_.clear();
  batchIdx_.clear();
  batchOpen_ = false;
  const size_t first = FirstVisible(list, targetW, targetH);
  stats_.hiddenItems += first;
  MeasureFitGroups(list);
  for (size_t oi = first; oi < order_.size(); ++oi) {
    const std::uint32_t idx = order_[oi];
    const DrawItem& it = list.items[idx];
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
        const Rect& r = it.clip;
        int x0 = ToInt(std::floor(r.x)), x1 = ToInt(std::ceil(r.x + r.w));
        int y0 = ToInt(std::floor(targetH - (r.y + r.h))), y1 = ToInt(std::ceil(targetH - r.y));
        SDL_Rect c{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
        if (!clipStack_.empty()) {
          SDL_Rect out;
          if (!SDL_IntersectRect(&c, &clipStack_.back(), &out)) out = {0, 0, 0, 0};
          c = out;
        }
        clipStack_.push_back(c);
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
  SetClip(nullptr);
}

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

void SdlRenderer::SetClip(const SDL_Rect* r) {
  if (r && (r->w <= 0 || r->h <= 0)) {
    // SDL treats an empty clip rectangle as "no clipping"; clip to a point outside instead.
    SDL_Rect none{-2, -2, 1, 1};
    SDL_RenderSetClipRect(renderer_, &none);
    return;
  }
  SDL_RenderSetClipRect(renderer_, r);
}

void SdlRenderer::DrawMesh(const DrawList& list, const DrawItem& it, int targetH) {
  if (it.vertexCount < 3 || it.firstVertex + it.vertexCount > list.vertices.size()) return;
  SDL_Texture* tex = nullptr;
  if (it.sprite) {
    tex = SpriteTexture(it.sprite, it.spritePixels);
    if (!tex) return;  // could not rasterise: draw nothing rather than a white box
  } else if (it.renderTexture >= 0) {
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
  auto same = [](const Vertex& a, const Vertex& b) { return a.pos == b.pos && a.uv == b.uv && a.color == b.color; };
  const Vertex* v = list.vertices.data() + it.firstVertex;
  const std::uint32_t n = it.vertexCount;
  std::uint32_t k = 0;

  if (software_) {
    // Quads one by one as (rotated) copies: see DrawQuad.
    for (; k + 6 <= n && same(v[k], v[k + 3]) && same(v[k + 2], v[k + 4]); k += 6) {
      const SDL_Vertex q[4] = {conv(v[k]), conv(v[k + 1]), conv(v[k + 2]), conv(v[k + 5])};
      DrawQuad(tex, q);
    }
    if (k + 3 <= n) {
      batchTex_ = tex;
      batchOpen_ = true;
    }
  } else {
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
  if (software_) FlushBatch();
}

void SdlRenderer::DrawQuad(SDL_Texture* tex, const SDL_Vertex q[4]) {
  // q: bottom-left, top-left, top-right, bottom-right, in target pixels.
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
        if (angle == 0.0 && flip == SDL_FLIP_NONE) SDL_RenderCopyF(renderer_, tex, &src, &d);
        else SDL_RenderCopyExF(renderer_, tex, &src, &d, angle, nullptr, static_cast<SDL_RendererFlip>(flip));
        SDL_SetTextureColorMod(tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex, 255);
        return;
      }
    }
  }
  const int idx[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(renderer_, tex, q, 4, idx, 6);
  ++stats_.geometryCalls;
}

void SdlRenderer::FlushBatch() {
  if (!batchVerts_.empty()) {
    SDL_RenderGeometry(renderer_, batchTex_, batchVerts_.data(), static_cast<int>(batchVerts_.size()), batchIdx_.data(),
                       static_cast<int>(batchIdx_.size()));
    ++stats_.geometryCalls;
    batchVerts_.clear();
    batchIdx_.clear();
  }
  batchOpen_ = false;
  batchTex_ = nullptr;
}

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
      const SDL_Color k = ToSdl(c);
      SDL_SetTextureColorMod(e->tex, k.r, k.g, k.b);
      SDL_SetTextureAlphaMod(e->tex, k.a);
      SDL_RenderCopyF(renderer_, e->tex, nullptr, &dst);
      return;
    }
    // Rotated (or mirrored): a textured quad; the tint rides on the vertex colours.
    SDL_SetTextureColorMod(e->tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(e->tex, 255);
    const Vec2 corners[4] = {m.Apply({b.x + offset.x, b.y + offset.y}), m.Apply({b.x + offset.x, b.y + offset.y + b.h}),
                             m.Apply({b.x + offset.x + b.w, b.y + offset.y + b.h}), m.Apply({b.x + offset.x + b.w, b.y + offset.y})};
    DrawQuad(e->tex, QuadVertices(corners, ToSdl(c), H).data());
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
      SDL_Texture* tex = SpriteTexture(sp, std::max(s.rect.w, s.rect.h) * scale);
      if (!tex) continue;
      const float x0 = b.x + s.rect.x, x1 = x0 + s.rect.w;
      const float y1 = b.y + b.h - s.rect.y, y0 = y1 - s.rect.h;
      const Vec2 c[4] = {m.Apply({x0, y0}), m.Apply({x0, y1}), m.Apply({x1, y1}), m.Apply({x1, y0})};
      DrawQuad(tex, QuadVertices(c, k, H).data());
    }
  }
}

// ============================================================================================
// [sprites]
// ============================================================================================

int SdlRenderer::SpriteBucket(float pixels) {
  int need = pixels > 0 && std::isfinite(pixels) ? static_cast<int>(std::ceil(std::min(pixels, 1e6f))) : kMinBucket;
  int b = kMinBucket;
  while (b < need && b < kMaxBucket) b <<= 1;
  return b;
}

SDL_Texture* SdlRenderer::SpriteTexture(Sprite s, float pixels, bool* opaque) {
  const int bucket = SpriteBucket(pixels);
  auto key = std::make_pair(s, bucket);
  if (auto it = sprites_.find(key); it != sprites_.end()) {
    it->second.lastUsed = frameNo_;
    if (opaque) *opaque = it->second.opaque;
    return it->second.tex;
  }
  ++stats_.spriteRasterisations;
  // The largest side at the bucket size; the other keeps the aspect.
  int w = bucket, h = bucket;
  if (s->size.x >= s->size.y) h = std::max(1, static_cast<int>(std::lround(bucket * s->size.y / s->size.x)));
  else w = std::max(1, static_cast<int>(std::lround(bucket * s->size.x / s->size.y)));
  SDL_Texture* tex = nullptr;
  bool solid = false;
  if (SDL_RWops* rw = SDL_RWFromFile(s->file.c_str(), "rb")) {
    SDL_Surface* surf = IMG_LoadSizedSVG_RW(rw, w, h);
    SDL_RWclose(rw);
    if (surf) {
      solid = IsOpaque(surf);
      tex = SDL_CreateTextureFromSurface(renderer_, surf);
      SDL_FreeSurface(surf);
    }
  }
  if (tex) {
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
  } else {
    Log::Error("Cannot rasterise sprite " + s->path + ": " + SDL_GetError());
  }
  sprites_[key] = {tex, frameNo_, tex && solid};
  if (opaque) *opaque = tex && solid;
  return tex;
}

// ============================================================================================
// [evict]
// ============================================================================================

void SdlRenderer::Evict() {
  for (auto it = texts_.begin(); it != texts_.end();) {
    if (it->second->lastUsed + kTextKeepFrames < frameNo_) {
      if (it->second->tex) SDL_DestroyTexture(it->second->tex);
      it = texts_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = sprites_.begin(); it != sprites_.end();) {
    if (it->second.lastUsed + kSpriteKeepFrames < frameNo_) {
      if (it->second.tex) SDL_DestroyTexture(it->second.tex);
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
