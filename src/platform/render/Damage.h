// Damage tracking: where a frame's draw list differs from the one before, in pixels.
//
// A target that keeps its pixels from frame to frame (a software surface, a retained frame)
// need only be repainted where something changed. Each frame the sorted draw list is reduced
// to one signature per item: what it draws (source, size bucket, render texture version,
// vertices or text placement and colours, the clip around it) and every pixel it can touch.
// The signatures are walked against the previous frame's; an item that appears, goes or
// changes damages its old and new bounds (a mesh of several quads, each quad's). The damage
// is at most kMaxRects rectangles that do not overlap; the whole frame is repainted instead
// when there is no previous frame to build on or the damage covers more than
// kWholeFrameShare of the target.
//
// A draw whose pixels depend on the clip it is drawn with (the renderer marks it while
// drawing; an item not seen before counts as one) is repainted whole or not at all: every
// damage rectangle that touches it grows to cover it.
//
// Debug outlines (the renderer draws them) show what changed; the rectangles outlined last are
// repainted with the next change, so an outline goes when something else changes and stays,
// for a screenshot, while nothing does.
//
// Rectangles are target pixels (y down, origin top-left). No drawing library's type is used
// here, so the rules can be tested on draw lists alone. The signature buffers are kept from
// frame to frame (cleared, never shrunk): a steady frame allocates nothing.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/Math.h"
#include "platform/render/DrawList.h"

namespace platform {

// A rectangle of whole pixels; empty when either side is not positive.
struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;

  constexpr bool Empty() const { return w <= 0 || h <= 0; }
  constexpr long long Area() const { return Empty() ? 0 : static_cast<long long>(w) * h; }
  constexpr bool Contains(const PixelRect& in) const {
    return in.x >= x && in.y >= y && in.x + in.w <= x + w && in.y + in.h <= y + h;
  }
  // Whether the two share a pixel (neither empty).
  constexpr bool Overlaps(const PixelRect& o) const {
    if (Empty() || o.Empty()) return false;
    return std::min(x + w, o.x + o.w) > std::max(x, o.x) && std::min(y + h, o.y + o.h) > std::max(y, o.y);
  }
  // The shared part in `out` (which may be this); false when there is none. As with the
  // drawing library's own rectangle intersection, `out` keeps its position and gets no size
  // when either is empty, and is the (empty) overlap of the two spans otherwise.
  constexpr bool Intersect(const PixelRect& o, PixelRect& out) const {
    if (Empty() || o.Empty()) {
      out.w = out.h = 0;
      return false;
    }
    const int l = std::max(x, o.x), t = std::max(y, o.y);
    out = {l, t, std::min(x + w, o.x + o.w) - l, std::min(y + h, o.y + o.h) - t};
    return !out.Empty();
  }
  // The smallest rectangle around both; an empty one adds nothing.
  constexpr PixelRect Join(const PixelRect& o) const {
    if (Empty()) return o;
    if (o.Empty()) return *this;
    const int l = std::min(x, o.x), t = std::min(y, o.y);
    return {l, t, std::max(x + w, o.x + o.w) - l, std::max(y + h, o.y + o.h) - t};
  }
  constexpr bool operator==(const PixelRect&) const = default;
};

// The pixel rectangle around target-space points [x0, x1] x [y0, y1], with a margin for
// truncation and rotation; empty when a coordinate is not finite.
PixelRect PixelsAround(float x0, float y0, float x1, float y1);
// A world-space clip rectangle (y up) in pixels of a target `targetH` high, cut to the clip
// around it (`enclosing`, or none).
PixelRect ClipInPixels(const Rect& world, int targetH, const PixelRect* enclosing);

// What an item of the sorted draw list draws, compared frame to frame.
struct ItemSig {
  DrawKind kind = DrawKind::Mesh;
  const void* source = nullptr;  // sprite asset or text entry (the text's whole key)
  int bucket = 0;
  int renderTexture = -1;
  std::uint64_t version = 0;
  std::uint32_t firstVertex = 0, vertexCount = 0;  // in the frame's copy of the vertices
  Affine xf;
  Color color, shadow;
  Vec2 shadowOffset;
  PixelRect clip;  // the list's clip at the item
  bool clipped = false;
  PixelRect bounds;  // every pixel it can touch, inside the clip and the target (may be empty)
  // Drawn with a call whose pixels depend on the clip: a repaint must cover it whole.
  bool clipSensitive = false;
  bool matched = false;  // found unchanged in the previous frame
};

class DamageTracker {
 public:
  static constexpr int kMaxRects = 24;
  static constexpr double kWholeFrameShare = 0.55;  // more damage than this: repaint everything

  // What only the renderer knows about an item: its caches and its text layout.
  class Source {
   public:
    // The size bucket a sprite drawn at `pixels` is rasterised at.
    virtual int SpriteBucket(float pixels) = 0;
    // The render texture's content version (0: no such texture).
    virtual std::uint64_t RenderTextureVersion(int id) = 0;
    // The text entry `t` draws with (its whole key), or null; `bounds` set to the pixels its
    // copies touch on a target `targetH` high, left as it is when it touches none.
    virtual const void* MeasureText(const TextItem& t, int targetH, PixelRect& bounds) = 0;

   protected:
    ~Source() = default;
  };

  // The next frame is repainted whole (the target lost its pixels, or tracking was off).
  void Forget() { havePrev_ = false; }

  // This frame's signatures: items order[first..] of `list`, on a target w x h.
  void Build(const DrawList& list, const std::vector<std::uint32_t>& order, size_t first, int w, int h, Source& source);
  // After Build: the rectangles to repaint, in Rects(). False: repaint the whole frame (no
  // previous frame, another size or background, or too much damage).
  bool Find(Color background);
  std::span<const PixelRect> Rects() const { return {damage_.data(), static_cast<size_t>(damageCount_)}; }
  // After Find: how many items from the list's start are the previous frame's, unchanged and
  // in the same places (0 without a previous frame to compare with).
  size_t Lead() const { return lead_; }
  // The signatures of the frame being drawn, one per item from `first` (so that a draw can be
  // marked clip sensitive); null outside Build .. EndFrame.
  std::vector<ItemSig>* Drawing() { return building_ ? &sig_[cur_].items : nullptr; }
  // The rectangles to outline now (`whole`: the frame was repainted whole), remembered to be
  // repainted with the next damage; none when nothing changed.
  std::span<const PixelRect> Outline(bool whole);
  // The frame is drawn: it becomes the previous one.
  void EndFrame(Color background);

 private:
  struct FrameSig {
    std::vector<ItemSig> items;
    std::vector<Vertex> vertices;
  };

  bool FindDamage();
  // An item's damage: its bounds, or each quad's for a mesh of several.
  void DamageItem(const ItemSig& s, const std::vector<Vertex>& verts);
  void AddDamage(PixelRect r);
  void MergeOverlappingDamage();
  void GrowOverClipSensitive();

  bool havePrev_ = false;  // the target holds the previous frame of sig_[cur_ ^ 1]
  bool building_ = false;  // sig_[cur_] describes the list being drawn
  int w_ = 0, h_ = 0;      // this frame's target
  int prevW_ = 0, prevH_ = 0;
  Color prevBackground_;
  FrameSig sig_[2];
  int cur_ = 0;
  std::vector<PixelRect> clipStack_;  // while building (reused)
  std::array<PixelRect, kMaxRects> damage_{};
  int damageCount_ = 0;
  size_t lead_ = 0;
  std::array<PixelRect, kMaxRects> outlined_{};  // outlines drawn last (repainted next)
  int outlinedCount_ = 0;
  std::array<PixelRect, kMaxRects> shown_{};  // what changed this frame (outlined)
  int shownCount_ = 0;
  PixelRect wholeOutline_;  // the outline of a frame repainted whole
};

}  // namespace platform
