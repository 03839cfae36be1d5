// An offered shape: its template id, its blocks in hierarchy order (the first one decides
// where it lands) and the picture used to preview and fill cells. The block list is built on
// the shape's first tick; until then `ShapeBlocks` is empty.
#pragma once

#include <vector>

#include "core/ShapeBlock.h"
#include "platform/Component.h"
#include "platform/render/Sprite.h"

namespace game {

class ShapeInfo : public platform::Component {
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

}  // namespace game
