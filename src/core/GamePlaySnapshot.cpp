// The play field's side of saving: what the saved-game document holds, read off the board,
// the spawner, the score and the countdown.
#include "core/BlockShapeSpawner.h"
#include "core/GameBoardGenerator.h"
#include "core/GamePlay.h"
#include "core/PlayFieldParts.h"
#include "core/ScoreManager.h"
#include "core/Timer.h"

namespace game {

// A part that is not there leaves zero or an empty text, and both lists are cleared first, so an
// `out` used before keeps none of its old blocks or bombs. The board is the exception: board_ is
// read without a check and must be set by then.
void GamePlay::FillSnapshot(SavedGameSnapshot& out) {
  out.mode = CurrentMode();
  GameBoardGenerator* gen = PlayFieldPart<GameBoardGenerator>(*this);
  out.hasBoard = gen != nullptr;
  out.rows = gen ? gen->TotalRows : 0;
  out.columns = gen ? gen->TotalColumns : 0;
  out.blockIds.clear();
  out.placedBombs.clear();
  const Board& board = *board_;
  for (int i = 0; i < board.Size(); ++i) {
    const BoardCell& cell = board[i];
    out.blockIds.push_back(cell.blockId);
    // blockIds takes one entry per cell, so its position is the grid index; bombs are listed only
    // where present and so carry their own row and column.
    if (cell.bomb) out.placedBombs.emplace_back(board.RowOf(i), board.ColumnOf(i), cell.counter);
  }
  BlockShapeSpawner* spawner = PlayFieldPart<BlockShapeSpawner>(*this);
  out.shapeInfo = spawner ? spawner->GetAllOnBoardShapeNames() : std::string();
  ScoreManager* score = PlayFieldPart<ScoreManager>(*this);
  out.score = score ? score->Score : 0;
  out.totalRescueDone = TotalRescueDone;
  out.totalFreeRescueDone = TotalFreeRescueDone;
  out.remainingTime = timeSlider ? timeSlider->GetRemainingTime() : 0;
  out.movesCount = MoveCount;
}

int GamePlay::MaxRemainingTime() const { return timeSlider ? timeSlider->MaxTimeCounter : 60; }

}  // namespace game
