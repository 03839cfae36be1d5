/*
 * Plays an already settled move out on screen. Advance takes the scene time and walks stage_ from
 * Check through the rows, columns and cascade to Done, while Finish runs the same steps without
 * waiting. Both share the stage, the next-cell indices and the countdown and refill marks, so
 * Finish can complete a move that Advance has half shown without repeating a step. To reuse a
 * move, Clear it, fill it through Edit, then call Restart, which resets the stage and marks.
 */
#include "core/Move.h"

#include <algorithm>
#include <utility>

#include "core/Block.h"
#include "core/BlockShapeSpawner.h"
#include "core/GamePlay.h"
#include "core/NumberText.h"
#include "core/PlayFieldParts.h"
#include "core/ScoreManager.h"
#include "platform/GameObject.h"
#include "platform/ui/Graphic.h"
#include "save/Count.h"

namespace game {

namespace {
// A step is due once its time has come; the clock's sum of frame times may fall a hair short.
constexpr double kEpsilon = 1e-6;

// With this margin a step due at 0.1 already counts as due at 0.0999995.
bool Due(double now, double at) { return now + kEpsilon >= at; }

// An index outside the grid gives null, which also covers the -1 of a move without a new bomb.
Block* CellOf(GamePlay& field, int index) {
  return index >= 0 && static_cast<size_t>(index) < field.blockGrid.size() ? field.blockGrid[static_cast<size_t>(index)]
                                                                            : nullptr;
}

}  // namespace

Move::Move(Result result, double startTime, bool isDrop) : result_(std::move(result)), start_(startTime), isDrop_(isDrop) {}

void Move::Clear() {
  result_.rows.clear();
  result_.columns.clear();
  result_.dropCells.clear();
  result_.bombs.clear();
  result_.points = 0;
  result_.scoreBefore = 0;
  result_.countsDown = false;
  result_.newBomb = -1;
  result_.bombAtZero = false;
  result_.boardEmptied = false;
}

void Move::Restart(double startTime, bool isDrop) {
  start_ = startTime;
  isDrop_ = isDrop;
  rowsAt_ = columnsAt_ = 0;
  rowsShown_ = columnsShown_ = 0;
  countdownShown_ = false;
  refilled_ = false;
  stage_ = Stage::Check;
}

bool Move::Advance(GamePlay& field, double now) {
  if (stage_ == Stage::Check && Due(now, start_ + (isDrop_ ? kCheckDelay : 0.f))) {
    Check(field, true);
    return false;  // the rows start on the next frame
  }
  if (stage_ == Stage::Rows) {
    StartRows(field, true);
    rowsAt_ = now;
  }
  // Without rows the columns start in the same call as the row stage; otherwise they wait 0.1 s
  // from rowsAt_.
  if (stage_ == Stage::Columns && (result_.rows.empty() || Due(now, rowsAt_ + kColumnDelay))) {
    StartColumns(field, true);
    columnsAt_ = now;
  }
  // Rows already clear while the columns wait. columnsDone stays false until the Cascade stage, so
  // the move cannot end before its columns have started.
  if (stage_ == Stage::Cascade || stage_ == Stage::Columns) {
    bool rowsDone = Cascade(field, result_.rows, true, rowsAt_, now, true, rowsShown_);
    bool columnsDone =
        stage_ == Stage::Cascade && Cascade(field, result_.columns, false, columnsAt_, now, true, columnsShown_);
    if (rowsDone && columnsDone) stage_ = Stage::Countdown;
  }
  // Timed from the move's start and not tied to the stage, so the counters may change while a long
  // line is still clearing.
  if (result_.countsDown && !countdownShown_ && Due(now, start_ + kCheckDelay + kCountdownDelay)) Countdown(field);
  if (stage_ == Stage::Countdown && (!result_.countsDown || countdownShown_)) stage_ = Stage::Done;
  return stage_ == Stage::Done;
}

// Each step sets the next stage, so the checks in sequence carry the move on from wherever it
// stands. The zero times passed to Cascade are not looked at when nothing is animated.
void Move::Finish(GamePlay& field) {
  if (stage_ == Stage::Done) return;
  if (stage_ == Stage::Check) Check(field, false);
  if (stage_ == Stage::Rows) StartRows(field, false);
  if (stage_ == Stage::Columns) StartColumns(field, false);
  Cascade(field, result_.rows, true, 0, 0, false, rowsShown_);
  Cascade(field, result_.columns, false, 0, 0, false, columnsShown_);
  if (result_.countsDown && !countdownShown_) Countdown(field);
  stage_ = Stage::Done;
}

void Move::Check(GamePlay& field, bool animate) {
  if (isDrop_) {
    field.OnMoveScored.Raise(Lines());  // praise and other looks; the score is already counted
    field.OnMoveShown.Raise(result_, animate);
  }
  for (int i : result_.dropCells)
    if (Block* b = CellOf(field, i); b && b->isFilled && !b->isHighlighted) b->StopHighlighting();
  if (ScoreManager* score = PlayFieldPart<ScoreManager>(field)) {
    const int to = save::SaturatingAdd(result_.scoreBefore, result_.points);
    if (animate && score->gameObject()->ActiveInHierarchy() && result_.points > 0)
      score->StartRoutine(score->SetScore(result_.scoreBefore, to));
    else if (score->txtScore)
      score->txtScore->SetText(FormatNumber(score->Score));
  }
  // Without lines StartColumns is never reached, so the refill has to happen here.
  if (Lines() == 0) {
    refilled_ = true;
    field.RefillAfterMove();
    stage_ = Stage::Countdown;
    return;
  }
  if (animate) field.PlayLineClearSound(Lines());
  stage_ = Stage::Rows;
}

void Move::StartRows(GamePlay& field, bool effects) {
  if (!result_.rows.empty()) field.OnLinesBreak(effects);
  stage_ = Stage::Columns;
}

void Move::StartColumns(GamePlay& field, bool effects) {
  if (!result_.columns.empty()) field.OnLinesBreak(effects);
  stage_ = Stage::Cascade;
  // This step also runs for a move with rows only, so the refill comes after the rows have started
  // in either case.
  if (!refilled_) {
    refilled_ = true;
    field.RefillAfterMove();
  }
}

bool Move::Cascade(GamePlay& field, const std::vector<int>& lines, bool rows, double linesStart, double now,
                   bool animate, size_t& next) {
  // All lines of one set start together; the k-th cell of each is due k intervals later.
  const Board& board = field.BoardNow();
  const int count = rows ? board.Rows() : board.Columns();
  // When no line lies on the board the length is 0 and the set counts as shown at once.
  const bool any = std::any_of(lines.begin(), lines.end(), [count](int line) { return line >= 0 && line < count; });
  const size_t length = any ? static_cast<size_t>(rows ? board.Columns() : board.Rows()) : 0;
  // A slow frame catches up: 0.05 s after the start, cells 0, 1 and 2 (due at 0, 0.02 and 0.04)
  // clear together and `next` becomes 3.
  while (next < length && (!animate || Due(now, linesStart + kCellInterval * static_cast<double>(next)))) {
    const int k = static_cast<int>(next);
    for (int line : lines) {
      if (line < 0 || line >= count) continue;  // no cells on this board
      Block* b = CellOf(field, rows ? board.Index(line, k) : board.Index(k, line));
      if (!b) continue;
      if (animate) b->ShowClearing();
      else if (!b->isFilled) b->ShowState();
    }
    ++next;
  }
  return next >= length;
}

void Move::Countdown(GamePlay& field) {
  // Set before the callbacks below, so a Finish called from one of them does not show the
  // countdown again.
  countdownShown_ = true;
  for (int i : result_.bombs)
    if (Block* b = CellOf(field, i); b && b->isBomb && !b->isHighlighted) b->ShowState();
  if (Block* b = CellOf(field, result_.newBomb); b && b->isBomb) b->ShowState();
  field.OnCountdownShown.Raise(result_);
  if (result_.bombAtZero) field.OnBombReachedZero();
}

}  // namespace game
