#include "core/GameStateSaver.h"

#include "core/Block.h"
#include "core/BlockShapeSpawner.h"
#include "core/GamePlay.h"
#include "core/PlayFieldParts.h"
#include "core/ShapeInfo.h"
#include "platform/ui/Graphic.h"

namespace game {

const std::vector<int>& GameStateSaver::IndicesOf(const GamePlay& gp, const std::vector<Block*>& blocks) {
  const int cols = gp.TotalColumns();
  cells_.clear();
  for (const Block* b : blocks) cells_.push_back(b->rowID * cols + b->columnID);
  return cells_;
}

void GameStateSaver::SaveDrop(const ShapeInfo* shape, const std::vector<Block*>& dropCells) {
  GamePlay* gp = PlayFieldPart<GamePlay>(*this);
  if (!gp) return;
  rules::RecordDrop(gp->BoardNow(), IndicesOf(*gp, dropCells), shape ? shape->ShapeID : -1, step_);
}

void GameStateSaver::SaveClearedBlocks(const std::vector<Block*>& blocks) {
  GamePlay* gp = PlayFieldPart<GamePlay>(*this);
  if (!gp) return;
  rules::RecordCleared(gp->BoardNow(), IndicesOf(*gp, blocks), step_);
}

void GameStateSaver::UndoState() {
  GamePlay* gp = PlayFieldPart<GamePlay>(*this);
  if (!gp || !rules::StartUndo(step_)) return;
  board_ = gp->BoardNow();
  auto cell = [gp](int i) { return gp->blockGrid[static_cast<size_t>(i)]; };
  rules::RestoreCleared(board_, step_, [&](int i, int blockId) {
    Block* b = cell(i);
    b->ConvertToFilledBlock(blockId);
    // The resting picture follows what the cell now shows; a cell that stays empty keeps
    // none (its old picture may still be shrinking away).
    if (b->isFilled && b->blockImage) b->originalSprite = b->blockImage->sprite;
  });
  if (step_.shapeId >= 0)
    if (BlockShapeSpawner* spawner = PlayFieldPart<BlockShapeSpawner>(*this)) spawner->RespawnShape(step_.shapeId);
  rules::EmptyPlaced(board_, step_, [&](int i) { cell(i)->ClearBlock(); });
}

}  // namespace game
