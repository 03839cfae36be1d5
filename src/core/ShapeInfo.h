// An offered shape: its template id, its blocks in hierarchy order (the first one decides
// where it lands) and the picture used to preview and fill cells. The block list is built on
// the shape's first tick; until then `ShapeBlocks` is empty.
#pragma once

#include <vector>

#include "core/Board.h"
#include "core/Rules.h"
#include "core/ShapeBlock.h"
#include "platform/Component.h"
#include "platform/render/Sprite.h"

namespace game {

class ShapeInfo final : public platform::Component {
 public:
  int ShapeID = 0;
  ShapeBlock firstBlock;
  platform::Sprite blockImage = nullptr;
  int startOffsetX = 0;  // firstBlock.rowID
  int startOffsetY = 0;  // firstBlock.columnID
  std::vector<ShapeBlock> ShapeBlocks;

  // Set when the spawner throws the shape away (it slides out and is destroyed): a press on
  // it is ignored and it no longer counts as the container's shape.
  bool isDiscarded = false;

  void Start() override;
  // Builds `ShapeBlocks` from the block objects' names and gives every block the theme's
  // picture of its tag.
  void CreateBlockList();
  // Every block at alpha 50/255: the shape fits nowhere.
  void SetInactiveColor();
  // Every block at full alpha.
  void SetActiveColor();
  bool IsInactiveLook() const { return inactive_; }

 private:
  bool inactive_ = false;
};

// The shape's blocks relative to its first block, into `out` (emptied first).
void BlockOffsets(const ShapeInfo& shape, std::vector<rules::Offset>& out);
// The refill's fit check on the board: true when any of the shapes fits somewhere (closed
// cells count as open). Every shape shows the answer: active when it fits, greyed when it fits
// nowhere; on a board without an empty cell no anchor is tried and the shapes keep their
// look. A shape without blocks yet fits. `scratch` is kept by the caller for its capacity.
bool ShowWhichShapesFit(const Board& board, const std::vector<ShapeInfo*>& shapes, std::vector<rules::Offset>& scratch);

}  // namespace game
