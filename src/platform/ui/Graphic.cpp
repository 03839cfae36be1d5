/*
 * Changes what widgets show and turns them into entries of the frame's draw list. The setters
 * ignore equal values and otherwise mark the scene dirty. Each Populate multiplies the widget's
 * alpha by the context's, gives up when the result is practically invisible, works out its
 * rectangle in local units and maps it to world space through the object's transform. Hit tests go
 * the other way, bringing the point into local space, so rotation and scale are respected.
 */
#include "platform/ui/Graphic.h"

#include <algorithm>
#include <cmath>

#include "platform/Scene.h"
#include "platform/render/FontSet.h"

namespace platform {

void Graphic::SetColor(Color c) {
  if (c == color) return;
  color = c;
  GetScene().MarkDirty();
}

void Graphic::SetAlpha(float a) {
  if (a == color.a) return;
  color.a = a;
  GetScene().MarkDirty();
}

// Half of the missing size goes to each side, keeping the centre in place: a width of 40 with a
// minimum of 88 moves x left by 24.
Rect Graphic::LocalHitRect() const {
  Rect r = gameObject()->LocalRect();
  if (r.w < minHitSize.x) {
    r.x -= (minHitSize.x - r.w) * 0.5f;
    r.w = minHitSize.x;
  }
  if (r.h < minHitSize.y) {
    r.y -= (minHitSize.y - r.h) * 0.5f;
    r.h = minHitSize.y;
  }
  return r;
}

// The result is axis-aligned, so for a rotated graphic it covers more than Contains accepts.
Rect Graphic::WorldHitRect() const {
  const Rect r = LocalHitRect();
  const Affine m = gameObject()->LocalToWorld();
  const Vec2 c[4] = {m.Apply({r.x, r.y}), m.Apply({r.x, r.y + r.h}), m.Apply({r.x + r.w, r.y + r.h}),
                     m.Apply({r.x + r.w, r.y})};
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (const Vec2& p : c) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

bool Graphic::Contains(Vec2 world) const {
  GameObject* o = gameObject();
  Vec2 local = o->WorldToLocal().Apply(world);
  return LocalHitRect().Contains(local);
}

// Gives the answer of Contains without climbing to the root, provided `parent` comes from this
// object's direct parent.
bool Graphic::ContainsUnder(const GameObject::ParentFrame& parent, Vec2 world) const {
  GameObject* o = gameObject();
  Vec2 local = o->LocalToWorldIn(parent).Inverse().Apply(world);
  return LocalHitRect().Contains(local);
}

void Image::SetSprite(Sprite s) {
  if (s == sprite) return;
  sprite = s;
  GetScene().MarkDirty();
}

void Image::SetFillAmount(float f) {
  // Clamping before the comparison keeps a full bar from asking for a redraw when it is set to
  // 1.2.
  f = Clamp01(f);
  if (f == fillAmount) return;
  fillAmount = f;
  GetScene().MarkDirty();
}

namespace {

// World-space corners of a local rectangle.
void Corners(const Affine& m, Rect r, Vec2 out[4]) {
  out[0] = m.Apply({r.x, r.y});
  out[1] = m.Apply({r.x, r.y + r.h});
  out[2] = m.Apply({r.x + r.w, r.y + r.h});
  out[3] = m.Apply({r.x + r.w, r.y});
}

}  // namespace

void Image::Populate(DrawContext& ctx) {
  Color c = color;
  c.a *= ctx.alpha;
  if (c.a <= 0.001f) return;
  GameObject* o = gameObject();
  Affine m = o->LocalToWorld();
  Rect r = o->LocalRect();
  if (r.w <= 0 || r.h <= 0) return;
  Vec2 worldScale = m.Scale();
  float pxPerUnit = std::max(worldScale.x, worldScale.y);

  if (sprite && preserveAspect && type == Type::Simple) {
    // Fits the sprite inside the rectangle and centres it: a 100 x 50 sprite in a 100 x 100
    // rectangle gets height 50 and moves up by 25.
    float sa = sprite->size.x / sprite->size.y;
    float ra = r.w / r.h;
    if (ra > sa) {
      float w = r.h * sa;
      r.x += (r.w - w) * 0.5f;
      r.w = w;
    } else {
      float h = r.w / sa;
      r.y += (r.h - h) * 0.5f;
      r.h = h;
    }
  }

  // The rectangle is cut before the nine-slice, so both caps are drawn at any fill. Width 200 at
  // 0.25 becomes 50, shifted by 150 when filling from the end.
  if (type == Type::SlicedFilled) {
    float f = Clamp01(fillAmount);
    if (f <= 0) return;
    if (fillMethod == FillMethod::Horizontal) {
      float w = r.w * f;
      if (fillFromEnd) r.x += r.w - w;
      r.w = w;
    } else {
      float h = r.h * f;
      if (fillFromEnd) r.y += r.h - h;
      r.h = h;
    }
  }
  if ((type == Type::Sliced || type == Type::SlicedFilled) && sprite && sprite->HasBorder()) {
    // Nine-slice: borders keep their size (scaled down when the rectangle is too small).
    float bl = sprite->border[0] * sliceScale, bb = sprite->border[1] * sliceScale;
    float br = sprite->border[2] * sliceScale, bt = sprite->border[3] * sliceScale;
    // Both axes shrink by the smaller factor so that corners keep their proportions: borders of 20
    // + 20 in a width of 30 give 0.75 for all four sides, if the height allows as much.
    float fx = (bl + br) > r.w ? r.w / (bl + br) : 1.f;
    float fy = (bb + bt) > r.h ? r.h / (bb + bt) : 1.f;
    float f = std::min(fx, fy);
    bl *= f; br *= f; bb *= f; bt *= f;
    const float xs[4] = {r.x, r.x + bl, r.x + r.w - br, r.x + r.w};
    const float ys[4] = {r.y, r.y + bb, r.y + r.h - bt, r.y + r.h};
    const Vec2 sz = sprite->size;
    // The texture is cut at the unscaled borders: a border of 16 on a sprite 64 wide cuts at 0.25,
    // however wide it is drawn.
    const float us[4] = {0, sprite->border[0] / sz.x, 1 - sprite->border[2] / sz.x, 1};
    // Texture v grows downwards: the bottom border is at the end.
    const float vs[4] = {1, 1 - sprite->border[1] / sz.y, sprite->border[3] / sz.y, 0};
    DrawItem it;
    it.kind = DrawKind::Mesh;
    it.sortKey = ctx.sortKey;
    it.seq = static_cast<std::uint32_t>(ctx.list->items.size());
    it.sprite = sprite;
    // The size the whole sprite would have on screen at the scale of its borders, not of the
    // stretched middle: 64 x 32 with sliceScale 1, f 0.5 and 2 pixels per unit gives 64.
    it.spritePixels = std::max(sz.x, sz.y) * sliceScale * f * pxPerUnit;
    it.firstVertex = static_cast<std::uint32_t>(ctx.list->vertices.size());
    for (int j = 0; j < 3; ++j) {
      for (int i = 0; i < 3; ++i) {
        // A border of 0 or a fully squeezed middle leaves empty cells. They add no vertices, which
        // is why the count below is measured rather than fixed.
        if (xs[i + 1] - xs[i] <= 0 || ys[j + 1] - ys[j] <= 0) continue;
        Vec2 q[4];
        Corners(m, {xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]}, q);
        // UV rect: x from us[i] to us[i+1]; y (top to bottom) from vs[j+1] to vs[j].
        ctx.list->PushQuadVertices(q, {us[i], vs[j + 1], us[i + 1] - us[i], vs[j] - vs[j + 1]}, c);
      }
    }
    it.vertexCount = static_cast<std::uint32_t>(ctx.list->vertices.size()) - it.firstVertex;
    if (it.vertexCount) ctx.list->items.push_back(it);
    return;
  }

  Rect uv{0, 0, 1, 1};
  // The texture is cropped together with the rectangle, so the picture is revealed and not
  // squeezed. As v grows downwards, filling 0.25 from the bottom shows v from 0.75 to 1, while
  // filling from the top starts at v = 0.
  if (type == Type::Filled) {
    float f = Clamp01(fillAmount);
    if (f <= 0) return;
    if (fillMethod == FillMethod::Horizontal) {
      float w = r.w * f;
      if (fillFromEnd) {
        r.x += r.w - w;
        uv.x = 1 - f;
      }
      r.w = w;
      uv.w = f;
    } else {
      float h = r.h * f;
      if (fillFromEnd) {
        r.y += r.h - h;
      } else {
        uv.y = 1 - f;
      }
      r.h = h;
      uv.h = f;
    }
  }
  Vec2 q[4];
  Corners(m, r, q);
  // Dividing by the visible share recovers the size of the whole sprite: 50 units at scale 2
  // showing 0.25 of the width count as 400 pixels. The lower bound keeps a nearly empty fill from
  // dividing by almost zero.
  float drawn = sprite ? std::max(r.w * worldScale.x / std::max(uv.w, 1e-3f), r.h * worldScale.y / std::max(uv.h, 1e-3f)) : 0;
  ctx.list->AddQuad(ctx.sortKey, sprite, drawn, q, uv, c);
}

void Text::SetText(std::string t) {
  if (t == text) return;
  text = std::move(t);
  GetScene().MarkDirty();
}

void Text::Populate(DrawContext& ctx) {
  if (text.empty() || !ctx.fonts) return;
  Color c = color;
  c.a *= ctx.alpha;
  if (c.a <= 0.001f) return;
  GameObject* o = gameObject();
  Rect r = o->LocalRect();
  const float cs = ctx.canvasScale > 0 ? ctx.canvasScale : 1.f;
  TextItem t;
  // The item points at this label's own string, as it does at inlineSprites below, so the label
  // must stay alive and unchanged until the draw list has been used.
  t.text = &text;
  t.fontFile = &ctx.fonts->Choose(text, bold);
  t.pixelSize = std::max(1.f, fontSize * cs);
  // A label that may shrink stops at the legible size (or at its own size, when it is set
  // smaller than that); below it, the renderer wraps the text instead.
  const float minSize = minFontSize > 0 ? std::max(minFontSize, std::min(fontSize, kLegibleSize)) : 0;
  // With minFontSize 10, a fontSize of 36 gives a minimum of 22 and a fontSize of 18 gives 18.
  // Zero is passed on as zero, not raised to 1, so that shrinking stays off.
  t.minPixelSize = minSize > 0 ? std::max(1.f, minSize * cs) : 0;
  t.boxPixels = {std::max(1.f, r.w * cs), std::max(1.f, r.h * cs)};
  t.halign = halign;
  t.valign = valign;
  t.wrap = wrap;
  t.fitGroup = fitGroup;
  t.lineSpacing = lineSpacing;
  // Text is laid out in pixels, so this scales back to canvas units and moves to the box's corner
  // before the object's transform: at cs = 2 a box 300 wide is laid out at 600 and scaled by 0.5.
  t.boxToWorld = o->LocalToWorld() * Affine{1 / cs, 0, 0, 1 / cs, r.x, r.y};
  t.color = c;
  t.shadowColor = shadowColor;
  // The shadow fades with the label as well as with its groups: 0.5 for each of the three factors
  // leaves 0.125.
  t.shadowColor.a *= ctx.alpha * (color.a);
  t.shadowOffset = shadowOffset * cs;
  t.inlineSprites = inlineSprites.empty() ? nullptr : &inlineSprites;
  DrawItem it;
  it.kind = DrawKind::Text;
  it.sortKey = ctx.sortKey;
  it.seq = static_cast<std::uint32_t>(ctx.list->items.size());
  it.textIndex = static_cast<std::uint32_t>(ctx.list->texts.size());
  ctx.list->texts.push_back(std::move(t));
  ctx.list->items.push_back(it);
}

void RawImage::Populate(DrawContext& ctx) {
  if (renderTexture < 0) return;
  Color c = color;
  c.a *= ctx.alpha;
  if (c.a <= 0.001f) return;
  GameObject* o = gameObject();
  Vec2 q[4];
  Corners(o->LocalToWorld(), o->LocalRect(), q);
  DrawItem it;
  it.kind = DrawKind::Mesh;
  it.sortKey = ctx.sortKey;
  it.seq = static_cast<std::uint32_t>(ctx.list->items.size());
  it.renderTexture = renderTexture;
  it.firstVertex = static_cast<std::uint32_t>(ctx.list->vertices.size());
  ctx.list->PushQuadVertices(q, {0, 0, 1, 1}, c);
  // One quad is counted as two triangles of three vertices, so this number must match what
  // PushQuadVertices appends.
  it.vertexCount = 6;
  ctx.list->items.push_back(it);
}

}  // namespace platform
