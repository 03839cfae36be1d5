// Damage tracking (see Damage.h).
//
// Index (each a "// ---- Name ----" banner below):
//   Pixel bounds and clips  the pixels around points, a world clip in pixels
//   Signatures              one per item of the sorted draw list
//   Finding damage          the walk of two frames' signatures
//   Merging and growing     the bound on rectangles, overlaps joined, clip-sensitive draws
//   Debug outlines          what is outlined, and repainted after
#include "platform/render/Damage.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr int kBoundsMargin = 2;  // pixels around an item's corners (truncation, rotation)
constexpr int kLookahead = 16;    // items searched ahead to match an insertion or removal

// Float to int for pixel coordinates, clamped so that a wild value cannot overflow.
int ToPixel(float v) { return static_cast<int>(std::clamp(v, -1e7f, 1e7f)); }

bool SameVertices(const Vertex* a, const Vertex* b, std::uint32_t n) {
  for (std::uint32_t i = 0; i < n; ++i)
    if (!(a[i].pos == b[i].pos && a[i].uv == b[i].uv && a[i].color == b[i].color)) return false;
  return true;
}

bool SameAffine(const Affine& a, const Affine& b) {
  return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.tx == b.tx && a.ty == b.ty;
}

bool Same(const ItemSig& a, const ItemSig& b, const std::vector<Vertex>& av, const std::vector<Vertex>& bv) {
  if (a.kind != b.kind || a.source != b.source || a.bucket != b.bucket || a.renderTexture != b.renderTexture ||
      a.version != b.version || a.clipped != b.clipped || a.vertexCount != b.vertexCount)
    return false;
  if (a.clipped && !(a.clip == b.clip)) return false;
  if (a.kind == DrawKind::Text)
    return SameAffine(a.xf, b.xf) && a.color == b.color && a.shadow == b.shadow && a.shadowOffset == b.shadowOffset;
  return a.vertexCount == 0 || SameVertices(av.data() + a.firstVertex, bv.data() + b.firstVertex, a.vertexCount);
}

// The pixels around vertices [v, v + n) (world space, y up) on a target `targetH` high.
PixelRect AroundVertices(const Vertex* v, std::uint32_t n, float targetH) {
  float x0 = v[0].pos.x, x1 = x0, y0 = v[0].pos.y, y1 = y0;
  for (std::uint32_t i = 1; i < n; ++i) {
    x0 = std::min(x0, v[i].pos.x);
    x1 = std::max(x1, v[i].pos.x);
    y0 = std::min(y0, v[i].pos.y);
    y1 = std::max(y1, v[i].pos.y);
  }
  return PixelsAround(x0, targetH - y1, x1, targetH - y0);
}

}  // namespace

// ---- Pixel bounds and clips ----------------------------------------------------------------

PixelRect PixelsAround(float x0, float y0, float x1, float y1) {
  if (!(std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1))) return {0, 0, 0, 0};
  constexpr float kFar = 1 << 24;
  const int l = ToPixel(std::floor(std::clamp(x0, -kFar, kFar))) - kBoundsMargin;
  const int t = ToPixel(std::floor(std::clamp(y0, -kFar, kFar))) - kBoundsMargin;
  const int r = ToPixel(std::ceil(std::clamp(x1, -kFar, kFar))) + kBoundsMargin;
  const int b = ToPixel(std::ceil(std::clamp(y1, -kFar, kFar))) + kBoundsMargin;
  return {l, t, r - l, b - t};
}

PixelRect ClipInPixels(const Rect& r, int targetH, const PixelRect* enclosing) {
  const int x0 = ToPixel(std::floor(r.x)), x1 = ToPixel(std::ceil(r.x + r.w));
  const int y0 = ToPixel(std::floor(targetH - (r.y + r.h))), y1 = ToPixel(std::ceil(targetH - r.y));
  PixelRect c{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
  if (enclosing) {
    PixelRect out;
    if (!c.Intersect(*enclosing, out)) out = {0, 0, 0, 0};
    c = out;
  }
  return c;
}

// ---- Signatures ----------------------------------------------------------------------------

void DamageTracker::Build(const DrawList& list, const std::vector<std::uint32_t>& order, size_t first, int w, int h,
                          Source& source) {
  w_ = w;
  h_ = h;
  FrameSig& f = sig_[cur_];
  f.items.clear();
  f.vertices.clear();
  clipStack_.clear();
  const PixelRect target{0, 0, w, h};
  const float H = static_cast<float>(h);
  for (size_t oi = first; oi < order.size(); ++oi) {
    const DrawItem& it = list.items[order[oi]];
    ItemSig s;
    s.kind = it.kind;
    switch (it.kind) {
      case DrawKind::Mesh: {
        if (it.vertexCount < 3 || it.firstVertex + it.vertexCount > list.vertices.size()) break;
        s.source = it.sprite;
        s.bucket = it.sprite ? source.SpriteBucket(it.spritePixels) : 0;
        if (!it.sprite && it.renderTexture >= 0) {
          s.renderTexture = it.renderTexture;
          s.version = source.RenderTextureVersion(it.renderTexture);
        }
        const Vertex* v = list.vertices.data() + it.firstVertex;
        s.firstVertex = static_cast<std::uint32_t>(f.vertices.size());
        s.vertexCount = it.vertexCount;
        f.vertices.insert(f.vertices.end(), v, v + it.vertexCount);
        s.bounds = AroundVertices(v, it.vertexCount, H);
        break;
      }
      case DrawKind::Text: {
        if (it.textIndex >= list.texts.size()) break;
        const TextItem& t = list.texts[it.textIndex];
        s.source = source.MeasureText(t, h, s.bounds);
        s.xf = t.boxToWorld;
        s.color = t.color;
        s.shadow = t.shadowColor;
        s.shadowOffset = t.shadowOffset;
        break;
      }
      case DrawKind::ClipPush:
        clipStack_.push_back(ClipInPixels(it.clip, h, clipStack_.empty() ? nullptr : &clipStack_.back()));
        break;
      case DrawKind::ClipPop:
        if (!clipStack_.empty()) clipStack_.pop_back();
        break;
    }
    s.clipped = !clipStack_.empty();
    if (s.clipped) s.clip = clipStack_.back();
    PixelRect b{0, 0, 0, 0};
    if (!s.bounds.Empty() && s.bounds.Intersect(target, b) && s.clipped && !b.Intersect(s.clip, b)) b = {0, 0, 0, 0};
    s.bounds = b.Empty() ? PixelRect{0, 0, 0, 0} : b;
    f.items.push_back(s);
  }
  clipStack_.clear();
  building_ = true;
}

// ---- Finding damage ------------------------------------------------------------------------

bool DamageTracker::Find(Color background) {
  lead_ = 0;
  if (!havePrev_ || prevW_ != w_ || prevH_ != h_ || !(prevBackground_ == background)) return false;
  return FindDamage();
}

void DamageTracker::DamageItem(const ItemSig& s, const std::vector<Vertex>& verts) {
  if (s.bounds.Empty()) return;
  // A spread burst of particles or a nine-slice damages its pieces, not all between them.
  if (s.kind != DrawKind::Mesh || s.vertexCount <= 6 || s.vertexCount % 6 != 0) {
    AddDamage(s.bounds);
    return;
  }
  const float H = static_cast<float>(h_);
  const Vertex* v = verts.data() + s.firstVertex;
  for (std::uint32_t q = 0; q < s.vertexCount; q += 6) {
    PixelRect r = AroundVertices(v + q, 6, H);
    if (r.Intersect(s.bounds, r)) AddDamage(r);
  }
}

bool DamageTracker::FindDamage() {
  std::vector<ItemSig>& cur = sig_[cur_].items;
  const std::vector<ItemSig>& prev = sig_[cur_ ^ 1].items;
  const std::vector<Vertex>& cv = sig_[cur_].vertices;
  const std::vector<Vertex>& pv = sig_[cur_ ^ 1].vertices;
  damageCount_ = 0;
  // Walk both lists in order; what has a match in the other stays, the rest is damage.
  const size_t n = cur.size(), m = prev.size();
  size_t i = 0, j = 0;
  bool leading = true;  // every item so far matched the one in its place
  while (i < n && j < m) {
    if (Same(cur[i], prev[j], cv, pv)) {
      if (leading) lead_ = i + 1;
      cur[i].matched = true;
      cur[i].clipSensitive = prev[j].clipSensitive;
      ++i;
      ++j;
      continue;
    }
    leading = false;
    bool resynced = false;
    for (size_t k = 1; k <= static_cast<size_t>(kLookahead) && !resynced; ++k) {
      if (j + k < m && Same(cur[i], prev[j + k], cv, pv)) {
        for (size_t q = j; q < j + k; ++q) DamageItem(prev[q], pv);
        j += k;
        resynced = true;
      } else if (i + k < n && Same(cur[i + k], prev[j], cv, pv)) {
        for (size_t q = i; q < i + k; ++q) DamageItem(cur[q], cv);
        i += k;
        resynced = true;
      }
    }
    if (!resynced) {
      DamageItem(cur[i++], cv);
      DamageItem(prev[j++], pv);
    }
  }
  for (; i < n; ++i) DamageItem(cur[i], cv);
  for (; j < m; ++j) DamageItem(prev[j], pv);
  MergeOverlappingDamage();
  GrowOverClipSensitive();
  // What changed is what the debug outlines show; the last outlines are repainted with it
  // (and stay, for a screenshot, while nothing changes).
  shownCount_ = damageCount_;
  shown_ = damage_;
  if (outlinedCount_ > 0 && shownCount_ > 0) {
    for (int k = 0; k < outlinedCount_; ++k) AddDamage(outlined_[static_cast<size_t>(k)]);
    MergeOverlappingDamage();
    GrowOverClipSensitive();
  }
  long long area = 0;
  for (int d = 0; d < damageCount_; ++d) area += damage_[static_cast<size_t>(d)].Area();
  return static_cast<double>(area) <= kWholeFrameShare * static_cast<double>(w_) * static_cast<double>(h_);
}

// ---- Merging and growing -------------------------------------------------------------------

void DamageTracker::AddDamage(PixelRect r) {
  const PixelRect target{0, 0, w_, h_};
  if (r.Empty() || !r.Intersect(target, r)) return;
  for (int d = 0; d < damageCount_; ++d)
    if (damage_[static_cast<size_t>(d)].Contains(r)) return;
  if (damageCount_ < kMaxRects) {
    damage_[static_cast<size_t>(damageCount_++)] = r;
    return;
  }
  // Full: grow the rectangle that grows least.
  int best = 0;
  long long bestGrowth = -1;
  for (int d = 0; d < damageCount_; ++d) {
    const PixelRect& e = damage_[static_cast<size_t>(d)];
    const long long g = e.Join(r).Area() - e.Area();
    if (bestGrowth < 0 || g < bestGrowth) {
      best = d;
      bestGrowth = g;
    }
  }
  damage_[static_cast<size_t>(best)] = damage_[static_cast<size_t>(best)].Join(r);
}

void DamageTracker::MergeOverlappingDamage() {
  // Overlapping rectangles would repaint their overlap twice: join them (until none overlap).
  for (bool merged = true; merged;) {
    merged = false;
    for (int a = 0; a < damageCount_ && !merged; ++a)
      for (int b = a + 1; b < damageCount_ && !merged; ++b) {
        PixelRect& ra = damage_[static_cast<size_t>(a)];
        const PixelRect& rb = damage_[static_cast<size_t>(b)];
        if (!ra.Overlaps(rb)) continue;
        ra = ra.Join(rb);
        damage_[static_cast<size_t>(b)] = damage_[static_cast<size_t>(--damageCount_)];
        merged = true;
      }
  }
}

void DamageTracker::GrowOverClipSensitive() {
  const std::vector<ItemSig>& cur = sig_[cur_].items;
  // A draw whose pixels depend on its clip is repainted whole or not at all. Items not seen
  // before have not been drawn yet: they count as such too.
  for (bool grew = true; grew && damageCount_ > 0;) {
    grew = false;
    for (const ItemSig& s : cur) {
      if (s.bounds.Empty() || (s.matched && !s.clipSensitive)) continue;
      for (int d = 0; d < damageCount_; ++d) {
        PixelRect& r = damage_[static_cast<size_t>(d)];
        if (r.Overlaps(s.bounds) && !r.Contains(s.bounds)) {
          r = r.Join(s.bounds);
          grew = true;
        }
      }
    }
    if (grew) MergeOverlappingDamage();
  }
}

// ---- Debug outlines ------------------------------------------------------------------------

std::span<const PixelRect> DamageTracker::Outline(bool whole) {
  if (whole) {
    // Repainted next frame: the border's four strips (not overlapping, so not joined).
    const int W = w_, H = h_;
    outlined_ = {PixelRect{0, 0, W, 2}, PixelRect{0, H - 2, W, 2}, PixelRect{0, 2, 2, H - 4},
                 PixelRect{W - 2, 2, 2, H - 4}};
    outlinedCount_ = 4;
    wholeOutline_ = {0, 0, W, H};
    return {&wholeOutline_, 1};
  }
  if (shownCount_ == 0) return {};
  outlined_ = shown_;
  outlinedCount_ = shownCount_;
  return {shown_.data(), static_cast<size_t>(shownCount_)};
}

void DamageTracker::EndFrame(Color background) {
  havePrev_ = true;
  prevW_ = w_;
  prevH_ = h_;
  prevBackground_ = background;
  building_ = false;
  cur_ ^= 1;
}

}  // namespace platform
