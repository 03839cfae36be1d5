#include "platform/ui/Layout.h"

#include <algorithm>
#include <cstring>
#include <cstdint>
#include <cmath>

#include "platform/Scene.h"
#include "platform/ui/Canvas.h"

namespace platform {

namespace {
// Places a child's rectangle by its top-left corner (x right, y down from the parent's
// top-left) with the given size, keeping the child's pivot.
void PlaceTopLeft(GameObject* child, float x, float y, Vec2 size) {
  const Vec2 pivot = child->Pivot();
  Vec2 pos{x + pivot.x * size.x, -(y + (1 - pivot.y) * size.y)};
  if (child->AnchorMin() != Vec2{0, 1} || child->AnchorMax() != Vec2{0, 1} || child->SizeDelta() != size ||
      child->AnchoredPosition() != pos) {
    child->SetRect({0, 1}, pivot, pos, size);
    child->GetScene().MarkDirty();
  }
}

// Bit for bit (the browser's C++ library has no std::bit_cast).
bool Same(float a, float b) {
  std::uint32_t x = 0, y = 0;
  std::memcpy(&x, &a, sizeof x);
  std::memcpy(&y, &b, sizeof y);
  return x == y;
}
bool Same(Vec2 a, Vec2 b) { return Same(a.x, b.x) && Same(a.y, b.y); }
}  // namespace

void GridLayoutGroup::Arrange() {
  GameObject* o = gameObject();
  Vec2 size = o->RectSize();
  // The same inputs bit for bit as last time: the same corners. The children version changes
  // with every child made, moved, deleted, activated, deactivated or marked for destruction.
  const std::uint64_t children = o->ChildrenVersion();
  if (arranged_ && arrangedAt_ == children && o->ActiveInHierarchy() && Same(arrangedSize_, size) &&
      Same(arrangedCell_, cellSize) && Same(arrangedSpacing_, spacing) && arrangedColumns_ == columnCount &&
      arrangedCentered_ == centerContent && Same(arrangedPadding_.left, padding.left) &&
      Same(arrangedPadding_.right, padding.right) && Same(arrangedPadding_.top, padding.top) &&
      Same(arrangedPadding_.bottom, padding.bottom)) {
    // Nobody wrote a child's rectangle since the children were last placed: they are where
    // they belong.
    if (o->ChildRectsVersion() == arrangedRects_) return;
    for (const Slot& s : slots_) PlaceTopLeft(s.child, s.x, s.y, cellSize);
    arrangedRects_ = o->ChildRectsVersion();
    return;
  }
  arranged_ = false;
  slots_.clear();
  float innerW = size.x - padding.left - padding.right;
  int active = 0;
  for (GameObject* c : o->Children())
    if (c->ActiveSelf() && !c->IsDestroying()) ++active;
  if (active == 0) return;
  int cols = columnCount;
  if (cols <= 0) cols = std::max(1, static_cast<int>(std::floor((innerW + spacing.x) / std::max(1.f, cellSize.x + spacing.x))));
  cols = std::min(cols, active);
  int rows = (active + cols - 1) / cols;
  float blockW = cols * cellSize.x + (cols - 1) * spacing.x;
  float blockH = rows * cellSize.y + (rows - 1) * spacing.y;
  float innerH = size.y - padding.top - padding.bottom;
  float x0 = padding.left + (centerContent ? (innerW - blockW) * 0.5f : 0);
  float y0 = padding.top + (centerContent ? (innerH - blockH) * 0.5f : 0);
  // Column and row counted along (the same cells as i % cols and i / cols).
  const float stepX = cellSize.x + spacing.x, stepY = cellSize.y + spacing.y;
  int col = 0, row = 0;
  float y = y0;
  for (GameObject* c : o->Children()) {
    if (!c->ActiveSelf() || c->IsDestroying()) continue;
    const float x = x0 + col * stepX;
    PlaceTopLeft(c, x, y, cellSize);
    slots_.push_back({c, x, y});
    if (++col == cols) {
      col = 0;
      y = y0 + ++row * stepY;
    }
  }
  // Placing rectangles changes no child list, so the version read above still holds.
  arranged_ = o->ActiveInHierarchy();
  arrangedAt_ = children;
  arrangedSize_ = size;
  arrangedCell_ = cellSize;
  arrangedSpacing_ = spacing;
  arrangedPadding_ = padding;
  arrangedColumns_ = columnCount;
  arrangedCentered_ = centerContent;
  arrangedRects_ = o->ChildRectsVersion();
}

void VerticalLayoutGroup::Arrange() {
  GameObject* o = gameObject();
  Vec2 size = o->RectSize();
  float innerW = size.x - padding.left - padding.right;
  float total = 0;
  int n = 0;
  for (GameObject* c : o->Children()) {
    if (!c->ActiveSelf() || c->IsDestroying()) continue;
    total += c->RectSize().y;
    ++n;
  }
  if (n == 0) return;
  // There is one gap fewer than there are children; the return above keeps n - 1 from going
  // negative.
  total += spacing * (n - 1);
  float y = padding.top;
  if (centerVertically) y += (size.y - padding.top - padding.bottom - total) * 0.5f;
  for (GameObject* c : o->Children()) {
    if (!c->ActiveSelf() || c->IsDestroying()) continue;
    Vec2 cs = c->RectSize();
    float w = controlChildWidth ? innerW : cs.x;
    // A child that keeps its own width is centred in the column.
    float x = controlChildWidth ? padding.left : padding.left + (innerW - w) * 0.5f;
    PlaceTopLeft(c, x, y, {w, cs.y});
    y += cs.y + spacing;
  }
}

void RunLayout(Scene& scene) {
  // The same calls, in the same order, as a walk of the whole tree would make: the list is
  // that walk's, kept while the structure (tree, active and enabled flags) stays the same, and
  // placing rectangles changes no structure. What has been marked for destruction since is
  // still in it, and is left out as the walk would.
  for (Component* c : scene.LayoutComponents()) {
    if (c->IsDestroying()) continue;
    if (c->Roles() & kRoleCanvasScaler) static_cast<CanvasScaler*>(c)->Apply();
    else static_cast<LayoutGroup*>(c)->Arrange();
  }
}

}  // namespace platform
