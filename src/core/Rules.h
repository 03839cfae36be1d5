// The rules of the board as functions over a Board value: where a shape fits, the lines a
// placement completes, the points of a move, the cells a rescue clears, where a bomb goes and
// how the bombs count down, and undo's restore. They know nothing of the scene; the play field
// calls them and shows their results, and a bot or a test can call them on a Board alone.
#pragma once

#include <span>
#include <vector>

#include "core/Board.h"

namespace game::rules {

// One block of a shape, relative to the shape's first block (which is at {0, 0}).
struct Offset {
  int row = 0;
  int column = 0;
};

// Whether cells a lesson has closed stop a shape (the drag respects them; the fit check that
// decides the game is stuck does not).
enum class Closed { Block, Ignore };

// Whether every block of the shape lands on an empty board cell with the first block on
// (row, column). A shape without blocks fits everywhere.
bool FitsAt(const Board& board, std::span<const Offset> shape, int row, int column, Closed closed);
// The first empty cell, in grid order, that the shape fits on with its first block, or -1.
int FirstFit(const Board& board, std::span<const Offset> shape, Closed closed);
bool FitsAnywhere(const Board& board, std::span<const Offset> shape, Closed closed);
// The landing cells (grid indices, in the shape's block order) with the first block on
// (row, column); false (and `out` empty) when the shape does not fit there.
bool LandingCells(const Board& board, std::span<const Offset> shape, int row, int column, Closed closed,
                  std::vector<int>& out);

// Every cell of the row (column) is filled.
bool RowFull(const Board& board, int row);
bool ColumnFull(const Board& board, int column);
// The distinct rows and the distinct columns of `through`, in order of first appearance, that
// are full once the cells of `landing` count as filled too (a preview: the landing cells;
// a drop already placed: nothing).
void CompletedLines(const Board& board, std::span<const int> through, std::span<const int> landing,
                    std::vector<int>& rows, std::vector<int>& columns);
// The cells of a row in column order, of a column in row order (nothing outside the board).
void RowCells(const Board& board, int row, std::vector<int>& out);
void ColumnCells(const Board& board, int column, std::vector<int>& out);
// The cells a drop counts: its landing cells, then every other cell of the lines it completes
// (rows first, then columns, as CompletedLines finds them for the landing cells), each once.
void DropCells(const Board& board, std::span<const int> landing, std::span<const int> rows, std::span<const int> columns,
               std::vector<int>& out);
// Fills the cells with the shape's block id.
void Place(Board& board, std::span<const int> cells, int blockId);
// Every cell of the rows, then of the columns, each once (a crossing is cleared once).
void ClearedCells(const Board& board, std::span<const int> rows, std::span<const int> columns, std::vector<int>& out);
// Empties the cells (no block, no bomb).
void Clear(Board& board, std::span<const int> cells);
bool AnyFilled(const Board& board);

// The bonus of a move's number of lines, and its points: 10 per counted cell plus the bonus.
int LineBonus(int lines);
int MovePoints(int cells, int lines);

// A rescue empties three whole columns and three whole rows in the middle of the board.
struct RescueBand {
  static constexpr int kWidth = 3;
  int firstRow = 0;
  int firstColumn = 0;
};
RescueBand RescueBandOf(const Board& board);

// ---- BLAST bombs -----------------------------------------------------------------------
inline constexpr int kNewBombCounter = 9;
// Whether the schedule places a bomb when the countdown runs at move count m.
bool BombDueAt(int moveCount);
// A row a new bomb prefers: at least one filled cell and at least two empty ones.
bool RowTakesBomb(const Board& board, int row);
// The cell a new bomb goes to, or -1 when the chosen row has no empty cell. `draw(n)` gives
// a number in [0, n): one draw picks the row (among the preferred rows, or among all when
// none is preferred), a second the empty cell in it.
template <class Draw>
int ChooseBombCell(const Board& board, Draw&& draw);
// One empty cell of the row drawn with `draw`, or -1 (and no draw) when it has none.
template <class Draw>
int ChooseEmptyCellInRow(const Board& board, int row, Draw&& draw);
// Every bomb one move closer (never below zero); the bombs' cells are appended to `bombs`
// when given. True when a counter is at zero.
bool CountDown(Board& board, std::vector<int>* bombs = nullptr);
// A rescue from a bomb ending: every bomb has at least 4 moves left.
void PushBackBombs(Board& board);
bool AnyBombAtZero(const Board& board);

// ---- undo ------------------------------------------------------------------------------
struct UndoCell {
  int cell = -1;
  int blockId = -1;
};
// One step deep: the last placed shape, the cells it filled, and every cell cleared since
// with what it held.
struct UndoStep {
  int shapeId = -1;
  std::vector<int> placed;          // drop cells that were empty before the drop
  std::vector<UndoCell> cleared;    // in the order they cleared
  std::vector<UndoCell> beforeDrop; // drop cells that were filled: what they held
  bool used = false;
};
// A drop of `dropCells` by shape `shapeId`, on the board as it is before the drop.
void RecordDrop(const Board& before, std::span<const int> dropCells, int shapeId, UndoStep& step);
// Cells about to clear, on the board as it is before they clear.
void RecordCleared(const Board& board, std::span<const int> cells, UndoStep& step);
// Undo's restore in its two halves (the shape goes back to its container between them):
// the cleared cells get their blocks back, except where a bomb arrived since; then the cells
// the shape filled empty, except a bomb. `shown` is told of each cell it visits, in order
// (a cleared cell with its block id, -1 when it held none; an emptied cell).
// StartUndo is false (and nothing changes) when the step is used already.
bool StartUndo(UndoStep& step);
template <class Shown>
void RestoreCleared(Board& board, const UndoStep& step, Shown&& shown);
template <class Shown>
void EmptyPlaced(Board& board, const UndoStep& step, Shown&& shown);
// The whole restore on the board alone.
bool Undo(Board& board, UndoStep& step);

// ---- templates ---------------------------------------------------------------------------

template <class Draw>
int ChooseBombCell(const Board& board, Draw&& draw) {
  const int rows = board.Rows();
  if (rows <= 0) return -1;
  int preferred = 0;
  for (int r = 0; r < rows; ++r) preferred += RowTakesBomb(board, r) ? 1 : 0;
  int row = 0;
  if (preferred == 0) {
    row = draw(rows);
  } else {
    int k = draw(preferred);
    for (int r = 0; r < rows; ++r)
      if (RowTakesBomb(board, r) && k-- == 0) {
        row = r;
        break;
      }
  }
  return ChooseEmptyCellInRow(board, row, draw);
}

template <class Draw>
int ChooseEmptyCellInRow(const Board& board, int row, Draw&& draw) {
  int empty = 0;
  for (int c = 0; c < board.Columns(); ++c)
    if (const BoardCell* cell = board.At(row, c); cell && !cell->filled) ++empty;
  if (empty == 0) return -1;
  int k = draw(empty);
  for (int c = 0; c < board.Columns(); ++c)
    if (const BoardCell* cell = board.At(row, c); cell && !cell->filled && k-- == 0) return board.Index(row, c);
  return -1;
}

template <class Shown>
void RestoreCleared(Board& board, const UndoStep& step, Shown&& shown) {
  for (const UndoCell& u : step.cleared) {
    BoardCell& c = board[u.cell];
    if (c.bomb) continue;
    if (u.blockId != -1) {
      c.filled = true;
      c.blockId = u.blockId;
    }
    shown(u.cell, u.blockId);
  }
}

template <class Shown>
void EmptyPlaced(Board& board, const UndoStep& step, Shown&& shown) {
  for (int i : step.placed) {
    BoardCell& c = board[i];
    if (c.bomb) continue;
    c = BoardCell{.filled = false, .open = c.open};
    shown(i);
  }
}

}  // namespace game::rules
