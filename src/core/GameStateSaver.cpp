#include "core/GameStateSaver.h"

#include <algorithm>

#include "core/Block.h"
#include "core/BlockShapeSpawner.h"
#include "core/PlayFieldParts.h"
#include "core/ShapeInfo.h"
#include "platform/ui/Graphic.h"

namespace game {

void GameStateSaver::SaveLastShape(const ShapeInfo* shape) {
  lastShapeID = shape ? shape->ShapeID : -1;
  isUndoExecuted = false;
  lastClearedBlocks.clear();
  lastClearedBlocksBeforeClear.clear();
}

void GameStateSaver::SaveLastPlacedBlocks(const std::vector<Block*>& placedBlocks) {
  isUndoExecuted = false;
  lastPlacedBlocks.clear();
  beforeDrop_.clear();
  for (Block* b : placedBlocks) {
    if (!b->isFilled) lastPlacedBlocks.push_back(b);
    else beforeDrop_.emplace_back(b, b->blockID);
  }
}

void GameStateSaver::SaveClearedBlocks(const std::vector<Block*>& blocks) {
  isUndoExecuted = false;
  for (Block* b : blocks) {
    // A cell where a row and a column cross is recorded once, with what it held first.
    if (std::find(lastClearedBlocks.begin(), lastClearedBlocks.end(), b) != lastClearedBlocks.end()) continue;
    int id = b->blockID;
    auto it = std::find_if(beforeDrop_.begin(), beforeDrop_.end(), [b](const auto& e) { return e.first == b; });
    if (it != beforeDrop_.end()) {
      if (b->isFilled) id = it->second;
      beforeDrop_.erase(it);
    }
    lastClearedBlocks.push_back(b);
    lastClearedBlocksBeforeClear.push_back(id);
  }
}

void GameStateSaver::UndoState() {
  if (isUndoExecuted) return;
  isUndoExecuted = true;
  for (size_t i = 0; i < lastClearedBlocks.size(); ++i) {
    Block* b = lastClearedBlocks[i];
    if (b->isBomb) continue;  // a bomb arrived on the cleared cell since: it keeps the bomb
    b->ConvertToFilledBlock(lastClearedBlocksBeforeClear[i]);
    // The resting picture follows what the cell now shows; a cell that stays empty keeps
    // none (its old picture may still be shrinking away).
    if (b->isFilled && b->blockImage) b->originalSprite = b->blockImage->sprite;
  }
  if (lastShapeID >= 0)
    if (BlockShapeSpawner* spawner = PlayFieldPart<BlockShapeSpawner>(*this)) spawner->RespawnShape(lastShapeID);
  for (Block* b : lastPlacedBlocks)
    if (!b->isBomb) b->ClearBlock();
}

}  // namespace game
