/*
 * Turns an offered shape's object tree into a list of blocks, and dims or lights those blocks by
 * whether the shape still fits on the board. Start builds the list and takes its first entry as
 * the anchor; BlockOffsets then measures the blocks from that anchor for the fit rules.
 */
#include "core/ShapeInfo.h"

#include <algorithm>

#include <string_view>

#include "core/Extentions.h"
#include "core/Ports.h"
#include "core/ShapeBlockID.h"
#include "platform/ui/Graphic.h"

namespace game {

namespace {
// Visits each object before its own children, so the blocks come out in hierarchy order and the
// first one can serve as the anchor.
void CollectDescendants(platform::GameObject* o, std::vector<platform::GameObject*>& out) {
  for (platform::GameObject* c : o->Children()) {
    out.push_back(c);
    CollectDescendants(c, out);
  }
}
}  // namespace

void ShapeInfo::Start() {
  CreateBlockList();
  if (ShapeBlocks.empty()) return;
  firstBlock = ShapeBlocks[0];
  // Read after CreateBlockList, which may just have given the block the theme's picture.
  if (platform::GameObject* b = firstBlock.block.Get())
    if (auto* img = b->GetComponent<platform::Image>()) blockImage = img->sprite;
  startOffsetX = firstBlock.rowID;
  startOffsetY = firstBlock.columnID;
}

void ShapeInfo::CreateBlockList() {
  ShapeBlocks.clear();
  std::vector<platform::GameObject*> objects;
  CollectDescendants(gameObject(), objects);
  IBlockSprites* theme = Port<IBlockSprites>();
  for (platform::GameObject* o : objects) {
    std::string_view name = o->Name();
    size_t a = name.find('-');
    if (a == std::string_view::npos) continue;
    size_t b = name.find('-', a + 1);
    // Only names with exactly two dashes count as blocks: "Block-1-2" gives row 1, column 2, and
    // other objects in the tree are left alone.
    if (b == std::string_view::npos || name.find('-', b + 1) != std::string_view::npos) continue;
    int row = Extentions::TryParseInt(name.substr(a + 1, b - a - 1), 0);
    int column = Extentions::TryParseInt(name.substr(b + 1), 0);
    ShapeBlocks.emplace_back(o, row, column);
    auto* img = o->GetComponent<platform::Image>();
    auto* tag = o->GetComponent<ShapeBlockID>();
    if (img && tag && theme) img->SetSprite(theme->GetBlockSpriteWithTag(tag->BlockID));
  }
}

void ShapeInfo::SetInactiveColor() {
  inactive_ = true;
  for (const ShapeBlock& b : ShapeBlocks)
    if (platform::GameObject* o = b.block.Get())
      if (auto* img = o->GetComponent<platform::Image>()) img->SetColor({1, 1, 1, 50.f / 255.f});
}

void ShapeInfo::SetActiveColor() {
  inactive_ = false;
  for (const ShapeBlock& b : ShapeBlocks)
    if (platform::GameObject* o = b.block.Get())
      if (auto* img = o->GetComponent<platform::Image>()) img->SetAlpha(1.f);
}

void BlockOffsets(const ShapeInfo& s, std::vector<rules::Offset>& out) {
  out.clear();
  // Offsets can be negative: with the anchor at row 1, column 2, a block at row 2, column 0
  // becomes {1, -2}.
  for (const ShapeBlock& b : s.ShapeBlocks) out.push_back({b.rowID - s.startOffsetX, b.columnID - s.startOffsetY});
}

bool ShowWhichShapesFit(const Board& board, const std::vector<ShapeInfo*>& shapes, std::vector<rules::Offset>& scratch) {
  const bool anyEmpty = std::any_of(board.Cells().begin(), board.Cells().end(), [](const BoardCell& c) { return !c.filled; });
  if (!anyEmpty) return false;
  bool result = false;
  for (ShapeInfo* s : shapes) {
    if (!s || s->ShapeBlocks.empty()) {
      // The list stays empty until Start has run, so such a shape must not make the board look
      // stuck.
      result = true;
      continue;
    }
    BlockOffsets(*s, scratch);
    const bool fits = rules::FitsAnywhere(board, scratch, rules::Closed::Ignore);
    if (fits) s->SetActiveColor();
    else s->SetInactiveColor();
    // The loop goes on after a hit because each remaining shape still needs its look set.
    result = result || fits;
  }
  return result;
}

}  // namespace game
