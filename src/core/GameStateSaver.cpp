#include "core/GameStateSaver.h"

#include "core/Block.h"
#include "core/BlockShapeSpawner.h"
#include "core/GamePlay.h"
#include "core/PlayFieldParts.h"
#include "core/ShapeInfo.h"
#include "platform/ui/Graphic.h"

namespace game {

void GameStateSaver::SaveDrop(const Board& board, int shapeId, std::span<const int> dropCells) {
  rules::RecordDrop(board, dropCells, shapeId, step_);
}

void GameStateSaver::SaveCleared(const Board& board, std::span<const int> cells) { rules::RecordCleared(board, cells, step_); }

void GameStateSaver::UndoState() {
  GamePlay* gp = PlayFieldPart<GamePlay>(*this);
  if (!gp || !board_ || !rules::StartUndo(step_)) return;
  auto cell = [gp](int i) { return gp->blockGrid[static_cast<size_t>(i)]; };
  // The board changes first; each cell then shows what it holds now.
  rules::RestoreCleared(*board_, step_, [&](int i, int blockId) {
    Block* b = cell(i);
    b->ConvertToFilledBlock(blockId);
    // The resting picture follows what the cell now shows; a cell that stays empty keeps
    // none (its old picture may still be shrinking away).
    if (b->isFilled && b->blockImage) b->originalSprite = b->blockImage->sprite;
  });
  if (step_.shapeId >= 0)
    if (BlockShapeSpawner* spawner = PlayFieldPart<BlockShapeSpawner>(*this)) spawner->RespawnShape(step_.shapeId);
  rules::EmptyPlaced(*board_, step_, [&](int i) { cell(i)->ClearBlock(); });
}

}  // namespace game
