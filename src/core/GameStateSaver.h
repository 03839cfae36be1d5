// The undo recorder: the last placed shape's id, the cells it filled, and every cell cleared
// since (with what it held). One step deep; an undo consumes it, a placement replaces it, and
// a line clear without a placement (a rescue band) re-arms it with its cells appended. Undo
// never touches a cell that holds a bomb: no block is restored under a bomb. The record and
// the restore are the board's rules (core/Rules.h); this component shows the restore on the
// play field's cells.
#pragma once

#include <vector>

#include "core/Board.h"
#include "core/Rules.h"
#include "platform/Singleton.h"

namespace game {

class Block;
class GamePlay;
class ShapeInfo;

class GameStateSaver : public platform::Singleton<GameStateSaver> {
 public:
  // A drop of `shape` on these cells (its landing cells and the other cells of the lines it
  // completes), on the board as it is before the drop.
  void SaveDrop(const ShapeInfo* shape, const std::vector<Block*>& dropCells);
  // Cells about to clear, as they are before they clear.
  void SaveClearedBlocks(const std::vector<Block*>& blocks);
  void UndoState();

 private:
  // The cells' grid indices on the play field, in `cells_`.
  const std::vector<int>& IndicesOf(const GamePlay& gp, const std::vector<Block*>& blocks);
  rules::UndoStep step_;
  std::vector<int> cells_;
  Board board_;  // the restore works on a copy of the board, kept for its capacity
};

}  // namespace game
