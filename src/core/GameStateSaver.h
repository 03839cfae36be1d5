// The undo recorder: the last placed shape's id, the cells it filled, and every cell cleared
// since (with what it held). One step deep; an undo consumes it, a placement replaces it, and
// a line clear without a placement (a rescue band) re-arms it with its cells appended. Undo
// never touches a cell that holds a bomb: no block is restored under a bomb. The record and
// the restore are the board's rules (core/Rules.h); this component shows the restore on the
// play field's cells.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "core/Board.h"
#include "core/Rules.h"
#include "platform/Singleton.h"

namespace game {

class GameStateSaver : public platform::Singleton<GameStateSaver> {
 public:
  // A drop of shape `shapeId` on these cells (grid indices: its landing cells and the other
  // cells of the lines it completes), on `board` as it is before the drop.
  void SaveDrop(const Board& board, int shapeId, std::span<const int> dropCells);
  // Cells about to clear, on `board` as it is before they clear.
  void SaveCleared(const Board& board, std::span<const int> cells);
  // Restores the last step on the board and shows it on the play field's cells.
  void UndoState();
  // The board the restore works on: the play field's own, given when it generates it.
  void SetBoard(std::shared_ptr<Board> board) { board_ = std::move(board); }

 private:
  rules::UndoStep step_;
  std::shared_ptr<Board> board_;
};

}  // namespace game
