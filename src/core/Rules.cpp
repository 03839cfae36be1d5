/*
 * Works out where shapes land, which lines fill up, what a move scores, how bombs tick and how one
 * drop is taken back, all on a Board the caller passes in. Cells travel as grid indices (row times
 * columns, plus column), and lists of them go into vectors the caller owns. Nothing is kept here
 * between calls; undo data lives in the caller's UndoStep. RecordDrop has to run before Place, and
 * RecordCleared before Clear, because both read what the cells held until then.
 */
#include "core/Rules.h"

#include <algorithm>
#include <cstdint>

namespace game::rules {

namespace {

bool Contains(std::span<const int> cells, int i) { return std::find(cells.begin(), cells.end(), i) != cells.end(); }

// Keeps the order of first appearance, which the callers' results depend on, at the price of a
// linear search per cell.
void AppendUnique(std::vector<int>& out, int i) {
  if (!Contains(out, i)) out.push_back(i);
}

// Whether the value at position k of `cells` (its row or its column) appeared before k.
template <class Key>
bool SeenBefore(std::span<const int> cells, std::size_t k, Key key) {
  for (std::size_t j = 0; j < k; ++j)
    if (key(cells[j]) == key(cells[k])) return true;
  return false;
}

// A whole row or column: its first cell, the step to the next and its length (0 outside the
// board).
struct LineWalk {
  int first = 0;
  int step = 0;
  int count = 0;
  int operator[](int k) const { return first + k * step; }
};

LineWalk RowOf(const Board& b, int row) {
  return row >= 0 && row < b.Rows() ? LineWalk{row * b.Columns(), 1, b.Columns()} : LineWalk{};
}

// On a board 8 columns wide, column 2 starts at index 2 and steps by 8: 2, 10, 18 and so on. A
// column outside the board gives a walk of length 0, so loops over it do nothing.
LineWalk ColumnOf(const Board& b, int column) {
  return column >= 0 && column < b.Columns() ? LineWalk{column, b.Columns(), b.Rows()} : LineWalk{};
}

template <class Full>
bool AllFull(LineWalk line, Full full) {
  // Without this test an empty walk would pass the loop below untouched and a line outside the
  // board would count as full.
  if (line.count == 0) return false;
  for (int k = 0; k < line.count; ++k)
    if (!full(line[k])) return false;
  return true;
}

// Appends the line's cells that are not in `out` yet.
void AppendCells(LineWalk line, std::vector<int>& out) {
  for (int k = 0; k < line.count; ++k) AppendUnique(out, line[k]);
}

void AppendLines(const Board& board, std::span<const int> rows, std::span<const int> columns, std::vector<int>& out) {
  for (int r : rows) AppendCells(RowOf(board, r), out);
  for (int c : columns) AppendCells(ColumnOf(board, c), out);
}

// The distinct rows, then the distinct columns, of `cells` in order of first appearance whose
// every cell is `full`.
template <class Full>
void FullLinesThrough(const Board& board, std::span<const int> cells, Full full, std::vector<int>& rows,
                      std::vector<int>& columns) {
  rows.clear();
  columns.clear();
  // Each row and column is judged once; a board side up to 64 is marked in a word.
  std::uint64_t seenRows = 0, seenColumns = 0;
  // Shifting a 64-bit word by 64 or more is undefined, so a larger board falls back to searching
  // the earlier cells with SeenBefore.
  const bool marked = board.Rows() <= 64 && board.Columns() <= 64;
  auto firstTime = [&](std::uint64_t& seen, std::size_t k, int value, auto key) {
    if (!marked) return !SeenBefore(cells, k, key);
    const std::uint64_t bit = std::uint64_t{1} << value;
    if (seen & bit) return false;
    seen |= bit;
    return true;
  };
  const auto rowOf = [&](int i) { return board.RowOf(i); };
  const auto columnOf = [&](int i) { return board.ColumnOf(i); };
  for (std::size_t k = 0; k < cells.size(); ++k) {
    const int r = rowOf(cells[k]), c = columnOf(cells[k]);
    // The first-time test stands on the left so that a line is marked even when it turns out not
    // full; later cells of the same row then skip the walk along it.
    if (firstTime(seenRows, k, r, rowOf) && AllFull(RowOf(board, r), full)) rows.push_back(r);
    if (firstTime(seenColumns, k, c, columnOf) && AllFull(ColumnOf(board, c), full)) columns.push_back(c);
  }
}

}  // namespace

bool FitsAt(const Board& board, std::span<const Offset> shape, int row, int column, Closed closed) {
  for (const Offset& o : shape) {
    // A null cell means the block would land off the board, and it must be ruled out before the
    // cell is read.
    const BoardCell* c = board.At(row + o.row, column + o.column);
    if (!c || c->filled || (closed == Closed::Block && !c->open)) return false;
  }
  return true;
}

int FirstFit(const Board& board, std::span<const Offset> shape, Closed closed) {
  // A filled cell cannot take the first block, so it is passed over before the whole shape is
  // tried. This also means that a shape without blocks gets -1 on a full board, though FitsAt
  // alone would accept it.
  for (int i = 0; i < board.Size(); ++i)
    if (!board[i].filled && FitsAt(board, shape, board.RowOf(i), board.ColumnOf(i), closed)) return i;
  return -1;
}

bool FitsAnywhere(const Board& board, std::span<const Offset> shape, Closed closed) {
  return FirstFit(board, shape, closed) >= 0;
}

bool LandingCells(const Board& board, std::span<const Offset> shape, int row, int column, Closed closed,
                  std::vector<int>& out) {
  out.clear();
  if (!FitsAt(board, shape, row, column, closed)) return false;
  for (const Offset& o : shape) AppendUnique(out, board.Index(row + o.row, column + o.column));
  return true;
}

bool RowFull(const Board& board, int row) {
  return AllFull(RowOf(board, row), [&](int i) { return board[i].filled; });
}

bool ColumnFull(const Board& board, int column) {
  return AllFull(ColumnOf(board, column), [&](int i) { return board[i].filled; });
}

void CompletedLines(const Board& board, std::span<const int> through, std::span<const int> landing,
                    std::vector<int>& rows, std::vector<int>& columns) {
  // Lets a preview be judged without touching the board: a row with seven of eight cells filled is
  // full if `landing` holds the eighth. `through` only chooses which lines are looked at.
  auto full = [&](int i) { return board[i].filled || Contains(landing, i); };
  FullLinesThrough(board, through, full, rows, columns);
}

void RowCells(const Board& board, int row, std::vector<int>& out) {
  out.clear();
  AppendCells(RowOf(board, row), out);
}

void ColumnCells(const Board& board, int column, std::vector<int>& out) {
  out.clear();
  AppendCells(ColumnOf(board, column), out);
}

void DropCells(const Board& board, std::span<const int> landing, std::span<const int> rows, std::span<const int> columns,
               std::vector<int>& out) {
  out.clear();
  for (int i : landing) AppendUnique(out, i);
  AppendLines(board, rows, columns, out);
}

void Place(Board& board, std::span<const int> cells, int blockId) {
  for (int i : cells) {
    board[i].filled = true;
    board[i].blockId = blockId;
  }
}

void ClearedCells(const Board& board, std::span<const int> rows, std::span<const int> columns, std::vector<int>& out) {
  out.clear();
  AppendLines(board, rows, columns, out);
}

void Clear(Board& board, std::span<const int> cells) {
  // The cell is rebuilt from its defaults, so whatever it held is dropped; only `open` is carried
  // over, since clearing must not change which cells a lesson has closed.
  for (int i : cells) board[i] = BoardCell{.filled = false, .open = board[i].open};
}

bool AnyFilled(const Board& board) {
  return std::any_of(board.Cells().begin(), board.Cells().end(), [](const BoardCell& c) { return c.filled; });
}

int LineBonus(int lines) {
  switch (lines) {
    case 0: return 0;
    case 1: return 100;
    case 2: return 300;
    case 3: return 600;
    case 4: return 1000;
    // From five lines on each line is worth 300, so five give 1500; a negative count gives 0.
    default: return lines > 4 ? 300 * lines : 0;
  }
}

// A drop that counts 8 cells and completes one line earns 10 * 8 + 100 = 180.
int MovePoints(int cells, int lines) { return 10 * cells + LineBonus(lines); }

RescueBand RescueBandOf(const Board& board) {
  // The cast cuts off the fraction: 8 rows give 4 - 1.5 = 2.5, so the band starts at row 2 and
  // covers 2 to 4; 9 rows give exactly 3.
  return {.firstRow = static_cast<int>(static_cast<float>(board.Rows()) * 0.5f - 1.5f),
          .firstColumn = static_cast<int>(static_cast<float>(board.Columns()) * 0.5f - 1.5f)};
}

// The gaps shrink as the game goes on: bombs fall due at 0, 5 and 10, then 14, 18, 22, 26 and 30,
// then every third move from 33 to 48, then on every even count from 50.
bool BombDueAt(int m) {
  if (m <= 10) return m % 5 == 0;
  if (m <= 30) return m % 4 == 2;
  if (m <= 48) return (m - 30) % 3 == 0;
  return m % 2 == 0;
}

bool RowTakesBomb(const Board& board, int row) {
  int filled = 0, empty = 0;
  for (int c = 0; c < board.Columns(); ++c) {
    const BoardCell* cell = board.At(row, c);
    if (!cell) continue;
    if (cell->filled) ++filled;
    else ++empty;
  }
  return filled >= 1 && empty >= 2;
}

bool CountDown(Board& board, std::vector<int>* bombs) {
  bool zero = false;
  for (int i = 0; i < board.Size(); ++i) {
    BoardCell& c = board[i];
    if (!c.bomb) continue;
    if (c.counter > 0) c.counter -= 1;  // a bomb at zero has gone off already: it stays at zero
    // Tested after the decrement, so a counter that was 1 is reported in this same call.
    if (c.counter == 0) zero = true;
    if (bombs) bombs->push_back(i);
  }
  return zero;
}

void PushBackBombs(Board& board) {
  for (int i = 0; i < board.Size(); ++i) {
    BoardCell& c = board[i];
    if (!c.bomb) continue;
    if (c.counter <= 1) c.counter += 4;
    if (c.counter > 0) c.counter -= 1;
  }
}

bool AnyBombAtZero(const Board& board) {
  return std::any_of(board.Cells().begin(), board.Cells().end(), [](const BoardCell& c) { return c.bomb && c.counter <= 0; });
}

void RecordDrop(const Board& before, std::span<const int> dropCells, int shapeId, UndoStep& step) {
  step.shapeId = shapeId;
  step.used = false;
  step.cleared.clear();
  step.placed.clear();
  step.beforeDrop.clear();
  for (int i : dropCells) {
    // Cells that were empty are the ones undo will empty again; for the others the old block id is
    // kept until RecordCleared picks it up.
    if (!before[i].filled) step.placed.push_back(i);
    else step.beforeDrop.push_back({i, before[i].blockId});
  }
}

void RecordCleared(const Board& board, std::span<const int> cells, UndoStep& step) {
  step.used = false;
  for (int i : cells) {
    // A cell where a row and a column cross is recorded once, with what it held first.
    if (std::any_of(step.cleared.begin(), step.cleared.end(), [i](const UndoCell& u) { return u.cell == i; })) continue;
    int id = board[i].blockId;
    auto it = std::find_if(step.beforeDrop.begin(), step.beforeDrop.end(), [i](const UndoCell& u) { return u.cell == i; });
    if (it != step.beforeDrop.end()) {
      // The drop may have painted its own id over a block that was there before. If the cell held
      // 3 and the shape placed 7, 3 is recorded, so undo brings back the older block.
      if (board[i].filled) id = it->blockId;
      step.beforeDrop.erase(it);
    }
    step.cleared.push_back({i, id});
  }
}

// Marks the step before anything is restored, so a second undo is refused until RecordDrop or
// RecordCleared resets the flag.
bool StartUndo(UndoStep& step) {
  if (step.used) return false;
  step.used = true;
  return true;
}

bool Undo(Board& board, UndoStep& step) {
  if (!StartUndo(step)) return false;
  // The order matters: a cell the shape filled and a line then cleared is in both lists. It gets
  // the shape's block back here and is emptied next; the other way round that block would stay on
  // the board.
  RestoreCleared(board, step, [](int, int) {});
  EmptyPlaced(board, step, [](int) {});
  return true;
}

}  // namespace game::rules
