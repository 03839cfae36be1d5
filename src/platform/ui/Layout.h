// Layout groups, applied once per frame in the layout step (parents before children):
// GridLayoutGroup places its active children in child order, row by row from the top-left;
// VerticalLayoutGroup stacks them from the top.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Component.h"

namespace platform {

class Scene;

struct Padding {
  float left = 0, right = 0, top = 0, bottom = 0;
};

class LayoutGroup : public Component {
 public:
  LayoutGroup() { AddRole(kRoleLayoutGroup); }
  Padding padding;
  virtual void Arrange() = 0;
};

class GridLayoutGroup : public LayoutGroup {
 public:
  Vec2 cellSize{100, 100};
  Vec2 spacing{0, 0};
  int columnCount = 0;     // 0: as many as fit the width
  bool centerContent = true;  // centre the block of cells in the rectangle
  void Arrange() override;

 private:
  // What the last arrangement worked from and the top-left corner it gave each active child.
  // While the tree, the active flags and these inputs stay the same, the corners do too, and
  // only the children's rectangles are compared with what they should be, unless none was
  // written since they were placed (the children's rectangle write count).
  struct Slot {
    GameObject* child;
    float x, y;
  };
  bool arranged_ = false;
  std::uint64_t arrangedAt_ = 0;  // the object's children version
  Vec2 arrangedSize_{}, arrangedCell_{}, arrangedSpacing_{};
  Padding arrangedPadding_{};
  int arrangedColumns_ = 0;
  bool arrangedCentered_ = false;
  std::uint64_t arrangedRects_ = 0;  // the object's ChildRectsVersion after placing
  std::vector<Slot> slots_;
};

class VerticalLayoutGroup : public LayoutGroup {
 public:
  float spacing = 0;
  bool controlChildWidth = true;  // children take the full inner width
  bool centerVertically = false;
  void Arrange() override;
};

// The layout step: canvas scalers, then layout groups, in hierarchy order.
void RunLayout(Scene& scene);

}  // namespace platform
