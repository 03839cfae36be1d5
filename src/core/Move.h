// One move of the play field: a drop (or a rescue's clearing band) and everything it causes.
//
// The move's result is settled when it starts: the lines it completes are emptied in the
// cells' state, its points are in the score, the countdown's seconds are added, the BLAST
// bombs are counted down and the next bomb is placed, and the undo step is recorded. What
// follows only shows that result on the timeline of an uninterrupted move:
//
//   0.1 s   the check: the drop's cells take their resting picture, the score counts up, the
//           line sound plays; without lines the containers refill now
//   + 1 frame   the completed rows clear, cell by cell 0.02 s apart (the break-line event,
//           a vibration)
//   + 0.1 s     the completed columns clear the same way, then the containers refill
//   0.6 s   (BLAST) the counters show their new values and the new bomb appears; a counter at
//           zero raises the bomb ending
//
// A rescue's band starts at its first step (no 0.1 s wait) and counts no points or bombs.
// Finish() shows everything that is left at once (no animation); the results are the same.
// The move never holds a pointer that can dangle: cells are grid indices of the play field
// that owns it, lines are row and column numbers of its board (whose size gives their cells),
// and the play field is passed to every step.
#pragma once

#include <cstddef>
#include <vector>

#include "core/Board.h"

namespace game {

class GamePlay;

class Move {
 public:
  static constexpr float kCheckDelay = 0.1f;      // drop to board check
  static constexpr float kColumnDelay = 0.1f;     // rows to columns
  static constexpr float kCellInterval = 0.02f;   // between two cells of one line
  static constexpr float kCountdownDelay = 0.5f;  // board check to the bomb countdown

  // What a move does to the board, worked out by the play field at its start.
  struct Result {
    std::vector<int> dropCells;  // the cells the shape filled (empty for a rescue band)
    // The lines it clears, in clearing order: row numbers, column numbers. A row clears
    // column by column, a column row by row.
    std::vector<int> rows, columns;
    int points = 0;            // added to the score
    int scoreBefore = 0;       // the score shown before the move
    bool countsDown = false;   // BLAST: the bombs' counters change with this move
    std::vector<int> bombs;    // cells whose counter changed
    int newBomb = -1;          // the cell of the bomb placed by this move, or -1
    bool bombAtZero = false;   // a counter reached zero
    bool boardEmptied = false; // the drop's lines left no filled cell on the board
  };

  Move(Result result, double startTime, bool isDrop);
  // An empty move, to be filled through Edit() and started with Restart().
  Move() = default;

  // A finished move is kept by the play field and filled again for a later one: its result's
  // buffers keep their capacity, so starting a move allocates nothing once a few have run.
  Result& Edit() { return result_; }
  // Empties the result (its buffers keep their capacity).
  void Clear();
  // Calls `cell(i)` for every cell of the result's lines on `board`, rows first, each line in
  // clearing order (a crossing cell comes once per line; a line off the board has no cells).
  template <class Cell>
  static void ForEachLineCell(const Result& r, const Board& board, Cell&& cell);
  // Starts the move, with its result as it stands, at `startTime`.
  void Restart(double startTime, bool isDrop);

  // Shows what is due at `now` (scene time, seconds). True once the move has been shown
  // completely; the play field then saves the game and forgets the move.
  bool Advance(GamePlay& field, double now);
  // Shows at once everything that is left.
  void Finish(GamePlay& field);
  bool Done() const { return stage_ == Stage::Done; }
  const Result& result() const { return result_; }
  int Lines() const { return static_cast<int>(result_.rows.size() + result_.columns.size()); }

 private:
  enum class Stage { Check, Rows, Columns, Cascade, Countdown, Done };

  void Check(GamePlay& field, bool animate);
  // `effects`: the vibration goes with the break-line event (not when shown at once).
  void StartRows(GamePlay& field, bool effects);
  void StartColumns(GamePlay& field, bool effects);
  // Clears on screen the cells of `lines` whose time has come (all of them when not
  // animating), from cell index `next` on; true when every cell is shown.
  bool Cascade(GamePlay& field, const std::vector<int>& lines, bool rows, double linesStart, double now, bool animate,
               std::size_t& next);
  void Countdown(GamePlay& field);

  Result result_;
  double start_ = 0;
  double rowsAt_ = 0, columnsAt_ = 0;
  std::size_t rowsShown_ = 0, columnsShown_ = 0;  // next cell index of the rows (columns) to clear on screen
  bool isDrop_ = true;
  bool countdownShown_ = false;
  bool refilled_ = false;
  Stage stage_ = Stage::Check;
};

template <class Cell>
void Move::ForEachLineCell(const Result& r, const Board& board, Cell&& cell) {
  for (int row : r.rows)
    if (row >= 0 && row < board.Rows())
      for (int c = 0; c < board.Columns(); ++c) cell(board.Index(row, c));
  for (int column : r.columns)
    if (column >= 0 && column < board.Columns())
      for (int row = 0; row < board.Rows(); ++row) cell(board.Index(row, column));
}

}  // namespace game
