// The board's rules on Board values alone: no scene, no play field.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Board.h"
#include "core/Rules.h"

namespace {

using game::Board;
using game::rules::Closed;
using game::rules::Offset;
namespace rules = game::rules;

// A board from text rows: '.' empty, '#' filled (block 1), 'x' closed and empty, 'B' a bomb
// with counter 3.
Board Parse(const std::vector<std::string>& rows) {
  Board b(static_cast<int>(rows.size()), rows.empty() ? 0 : static_cast<int>(rows[0].size()));
  for (int r = 0; r < b.Rows(); ++r)
    for (int c = 0; c < b.Columns(); ++c) {
      game::BoardCell& cell = *b.At(r, c);
      switch (rows[static_cast<size_t>(r)][static_cast<size_t>(c)]) {
        case '#': cell.filled = true, cell.blockId = 1; break;
        case 'x': cell.open = false; break;
        case 'B': cell.filled = true, cell.bomb = true, cell.counter = 3; break;
        default: break;
      }
    }
  return b;
}

Board Full(int rows, int columns) {
  Board b(rows, columns);
  for (int i = 0; i < b.Size(); ++i) b[i].filled = true, b[i].blockId = 2;
  return b;
}

const std::vector<Offset> kBar3{{0, 0}, {0, 1}, {0, 2}};      // a horizontal bar of three
const std::vector<Offset> kEll{{0, 0}, {1, 0}, {1, 1}};        // an L of three
const std::vector<Offset> kUp{{0, 0}, {-1, 1}};                // a diagonal going up-right
const std::vector<Offset> kDot{{0, 0}};

TEST(Rules, FitAtACellAndAnywhere) {
  const Board b = Parse({
      "..#.",
      ".x..",
      "....",
  });
  struct Case {
    const std::vector<Offset>* shape;
    int row, column;
    Closed closed;
    bool fits;
  } cases[] = {
      {&kBar3, 0, 0, Closed::Block, false},  // over the filled cell
      {&kBar3, 2, 0, Closed::Block, true},
      {&kBar3, 2, 2, Closed::Block, false},  // off the right edge
      {&kBar3, 1, 1, Closed::Block, false},  // on the closed cell
      {&kBar3, 1, 1, Closed::Ignore, true},  // the stuck check ignores closed cells
      {&kEll, 1, 2, Closed::Block, true},
      {&kEll, 2, 0, Closed::Block, false},   // off the bottom
      {&kUp, 1, 2, Closed::Block, true},     // a block above the anchor
      {&kUp, 0, 0, Closed::Block, false},    // off the top
      {&kUp, 1, 1, Closed::Ignore, false},   // (0, 2) is filled
      {&kDot, -1, 0, Closed::Ignore, false},
  };
  for (const Case& k : cases)
    EXPECT_EQ(rules::FitsAt(b, *k.shape, k.row, k.column, k.closed), k.fits) << k.row << "," << k.column;
  EXPECT_TRUE(rules::FitsAt(b, {}, 0, 2, Closed::Block)) << "a shape without blocks fits";
  EXPECT_EQ(rules::FirstFit(b, kBar3, Closed::Block), 8);
  EXPECT_EQ(rules::FirstFit(b, kBar3, Closed::Ignore), 4);
  EXPECT_EQ(rules::FirstFit(b, kUp, Closed::Block), 4);
  EXPECT_FALSE(rules::FitsAnywhere(Full(3, 3), kDot, Closed::Ignore)) << "a full board tries no anchor";
  std::vector<int> cells;
  EXPECT_TRUE(rules::LandingCells(b, kEll, 1, 2, Closed::Block, cells));
  EXPECT_EQ(cells, (std::vector<int>{6, 10, 11}));
  EXPECT_FALSE(rules::LandingCells(b, kEll, 2, 0, Closed::Block, cells));
  EXPECT_TRUE(cells.empty());
}

TEST(Rules, LinesADropCompletesInOrderRowsThenColumns) {
  // Row 1 and column 3 are full but for (1, 3); rows 0 and 2 are not.
  Board b = Parse({
      "...#",
      "###.",
      "#..#",
      "..##",
  });
  std::vector<int> rows, columns, drop, cleared;
  // A preview: the landing cell counts as filled.
  const std::vector<int> landing{b.Index(1, 3)};
  rules::CompletedLines(b, landing, landing, rows, columns);
  EXPECT_EQ(rows, std::vector<int>{1});
  EXPECT_EQ(columns, std::vector<int>{3});
  // The counted cells: the landing cell, the row's others left to right, the column's top down.
  rules::DropCells(b, landing, rows, columns, drop);
  EXPECT_EQ(drop, (std::vector<int>{7, 4, 5, 6, 3, 11, 15}));
  EXPECT_EQ(rules::MovePoints(static_cast<int>(drop.size()), 2), 70 + 300);
  // Placed, the drop's cells complete the same lines, and the crossing clears once.
  rules::Place(b, drop, 5);
  rules::CompletedLines(b, drop, {}, rows, columns);
  EXPECT_EQ(rows, std::vector<int>{1});
  EXPECT_EQ(columns, std::vector<int>{3});
  rules::ClearedCells(b, rows, columns, cleared);
  EXPECT_EQ(cleared, (std::vector<int>{4, 5, 6, 7, 3, 11, 15}));
  rules::Clear(b, cleared);
  EXPECT_EQ(b[7].blockId, -1);
  EXPECT_TRUE(rules::AnyFilled(b));

  // A column alone; a drop that completes nothing.
  Board col = Parse({".#", ".#", "#."});
  rules::CompletedLines(col, std::vector<int>{5}, std::vector<int>{5}, rows, columns);
  EXPECT_EQ(rows, std::vector<int>{2});
  EXPECT_EQ(columns, std::vector<int>{1});
  rules::CompletedLines(Parse({"...", ".#.", "#.."}), std::vector<int>{0}, std::vector<int>{0}, rows, columns);
  EXPECT_TRUE(rows.empty());
  EXPECT_TRUE(columns.empty());
}

TEST(Rules, PointsOfAMove) {
  struct {
    int cells, lines, points;
  } table[] = {{4, 0, 40}, {8, 1, 180}, {15, 2, 450}, {20, 3, 800}, {25, 4, 1250}, {30, 5, 1800}, {0, 6, 1800}};
  for (auto k : table) EXPECT_EQ(rules::MovePoints(k.cells, k.lines), k.points) << k.lines;
  EXPECT_EQ(rules::LineBonus(-1), 0);
}

TEST(Rules, RescueBandIsTheMiddleThreeRowsAndColumns) {
  struct {
    int rows, columns, firstRow, firstColumn;
  } table[] = {{8, 8, 2, 2}, {10, 10, 3, 3}, {9, 9, 3, 3}, {10, 8, 3, 2}, {3, 3, 0, 0}};
  for (auto k : table) {
    const rules::RescueBand band = rules::RescueBandOf(Board(k.rows, k.columns));
    EXPECT_EQ(band.firstRow, k.firstRow) << k.rows;
    EXPECT_EQ(band.firstColumn, k.firstColumn) << k.columns;
  }
  std::vector<int> cells;
  rules::ColumnCells(Board(8, 8), 2, cells);
  EXPECT_EQ(cells.size(), 8u);
  EXPECT_EQ(cells[1], 10);
  rules::RowCells(Board(8, 8), 9, cells);
  EXPECT_TRUE(cells.empty());
}

// Draws recorded and answered from a script, as the seeded random source would.
struct Script {
  std::vector<int> answers;
  std::vector<int> asked;
  int operator()(int n) {
    asked.push_back(n);
    const int a = answers[asked.size() - 1];
    return a < n ? a : n - 1;
  }
};

TEST(Rules, BombRowChoice) {
  const Board b = Parse({
      "....",  // empty: not preferred
      "#..#",  // preferred
      "###.",  // one empty cell: not preferred
      ".#..",  // preferred
  });
  for (int r = 0; r < 4; ++r) EXPECT_EQ(rules::RowTakesBomb(b, r), r == 1 || r == 3) << r;
  Script s{{1, 2}, {}};  // the second preferred row (3), its third empty cell
  EXPECT_EQ(rules::ChooseBombCell(b, s), b.Index(3, 3));
  EXPECT_EQ(s.asked, (std::vector<int>{2, 3}));
  // No preferred row: the row is drawn among all; a full row gives no cell after one draw.
  Script full{{0}, {}};
  EXPECT_EQ(rules::ChooseBombCell(Full(3, 3), full), -1);
  EXPECT_EQ(full.asked, std::vector<int>{3});
  Script none{{2, 0}, {}};
  EXPECT_EQ(rules::ChooseBombCell(Parse({"...", "...", "..."}), none), 6);
  EXPECT_EQ(none.asked, (std::vector<int>{3, 3}));

  std::vector<int> due;
  for (int m = 1; m <= 56; ++m)
    if (rules::BombDueAt(m)) due.push_back(m);
  EXPECT_EQ(due, (std::vector<int>{5, 10, 14, 18, 22, 26, 30, 33, 36, 39, 42, 45, 48, 50, 52, 54, 56}));
}

TEST(Rules, BombCountersStopAtZeroAndARescuePushesThemBack) {
  Board b = Parse({"B.", ".B"});
  b[0].counter = 1;
  b[3].counter = 0;
  std::vector<int> bombs;
  EXPECT_TRUE(rules::CountDown(b, &bombs));
  EXPECT_EQ(bombs, (std::vector<int>{0, 3}));
  EXPECT_EQ(b[0].counter, 0);
  EXPECT_EQ(b[3].counter, 0) << "never below zero";
  EXPECT_TRUE(rules::AnyBombAtZero(b));
  b[0].counter = 5;
  rules::PushBackBombs(b);
  EXPECT_EQ(b[0].counter, 4);
  EXPECT_EQ(b[3].counter, 3);
  EXPECT_FALSE(rules::AnyBombAtZero(b));
  EXPECT_FALSE(rules::CountDown(b));
}

TEST(Rules, UndoRestoresACrossingOnceAndKeepsABombOnACleared) {
  Board b = Parse({
      "...#",
      "###.",
      "#..#",
      "..##",
  });
  b[4].blockId = 7;  // (1, 0) holds block 7 before the drop
  const Board before = b;
  std::vector<int> drop, rows, columns, cleared;
  const std::vector<int> landing{7};
  rules::CompletedLines(b, landing, landing, rows, columns);
  rules::DropCells(b, landing, rows, columns, drop);
  rules::UndoStep step;
  rules::RecordDrop(b, drop, 5, step);
  EXPECT_EQ(step.placed, std::vector<int>{7});
  rules::Place(b, drop, 5);  // the drop paints its lines' cells with its own block
  rules::CompletedLines(b, drop, {}, rows, columns);
  rules::ClearedCells(b, rows, columns, cleared);
  rules::RecordCleared(b, cleared, step);
  rules::RecordCleared(b, cleared, step);  // recorded again: each cell once, as it was first
  EXPECT_EQ(step.cleared.size(), 7u);
  rules::Clear(b, cleared);

  Board undone = b;
  rules::UndoStep again = step;
  EXPECT_TRUE(rules::Undo(undone, again));
  for (int i = 0; i < b.Size(); ++i) {
    EXPECT_EQ(undone[i].filled, before[i].filled) << i;
    EXPECT_EQ(undone[i].blockId, before[i].blockId) << i;
  }
  EXPECT_FALSE(rules::Undo(undone, again)) << "one step deep";

  // A bomb that arrived on a cleared cell and on the landing cell since stays.
  b[5] = {.filled = true, .blockId = -1, .bomb = true, .counter = 9};
  b[7] = {.filled = true, .blockId = -1, .bomb = true, .counter = 9};
  std::vector<int> shown;
  ASSERT_TRUE(rules::StartUndo(step));
  rules::RestoreCleared(b, step, [&](int cell, int) { shown.push_back(cell); });
  rules::EmptyPlaced(b, step, [&](int cell) { shown.push_back(cell); });
  EXPECT_EQ(shown, (std::vector<int>{4, 6, 3, 11, 15}));
  EXPECT_TRUE(b[5].bomb && b[5].counter == 9);
  EXPECT_TRUE(b[7].bomb);
  EXPECT_EQ(b[4].blockId, 7);
  EXPECT_EQ(b[6].blockId, 1);
}

}  // namespace
