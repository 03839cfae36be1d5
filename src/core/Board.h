// The board as a plain value: its size and, for every cell, whether it is filled, whether the
// lessons leave it open, the block id it shows and, in BLAST mode, its bomb and counter. The
// rules (core/Rules.h) are functions over it; the play field keeps the cells' pictures in
// step with it. Cells are row-major: row r, column c at r * Columns() + c.
#pragma once

#include <cstddef>
#include <vector>

namespace game {

struct BoardCell {
  bool filled = false;
  bool open = true;  // false: a lesson has closed the cell (a drop may not land on it)
  int blockId = -1;  // the shape template the cell shows; -1 for none
  bool bomb = false;
  int counter = 0;   // moves left on the bomb
};

class Board {
 public:
  Board() = default;
  Board(int rows, int columns) { Reset(rows, columns); }

  // Every cell empty and open; the storage keeps its capacity.
  void Reset(int rows, int columns) {
    rows_ = rows > 0 ? rows : 0;
    columns_ = columns > 0 ? columns : 0;
    cells_.assign(static_cast<std::size_t>(rows_ * columns_), BoardCell{});
  }

  int Rows() const { return rows_; }
  int Columns() const { return columns_; }
  int Size() const { return rows_ * columns_; }
  bool Inside(int row, int column) const { return row >= 0 && column >= 0 && row < rows_ && column < columns_; }
  int Index(int row, int column) const { return row * columns_ + column; }
  int RowOf(int index) const { return columns_ > 0 ? index / columns_ : 0; }
  int ColumnOf(int index) const { return columns_ > 0 ? index % columns_ : 0; }

  BoardCell& operator[](int index) { return cells_[static_cast<std::size_t>(index)]; }
  const BoardCell& operator[](int index) const { return cells_[static_cast<std::size_t>(index)]; }
  // The cell at (row, column), or null outside the board.
  const BoardCell* At(int row, int column) const { return Inside(row, column) ? &(*this)[Index(row, column)] : nullptr; }
  BoardCell* At(int row, int column) { return Inside(row, column) ? &(*this)[Index(row, column)] : nullptr; }

  const std::vector<BoardCell>& Cells() const { return cells_; }

 private:
  int rows_ = 0;
  int columns_ = 0;
  std::vector<BoardCell> cells_;
};

}  // namespace game
