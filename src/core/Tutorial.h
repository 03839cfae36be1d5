// The two lessons of the first-launch tutorial and its hand-over to a classic game. The play
// field's controller (GamePlay) runs the steps; the timed routines here run on the persistent
// routine host, because the hand-over destroys the tutorial's own components while it runs.
//
// Lesson 1 opens only column 2 (its top cell pre-filled), lesson 2 only row 2 (its left cell
// pre-filled); every other cell is closed to placement. The lessons stay completable: after
// each move, when no shape on offer fits the open cells that are left, shapes that do fit
// replace them.
#pragma once

#include <string_view>

#include "platform/Ref.h"
#include "platform/Routine.h"

namespace platform {
class Component;
}

namespace game {

class GamePlay;

namespace tutorial {

// The lesson's line: column 2, then row 2.
inline constexpr int kLessonLine = 2;

// Where the routines run: the persistent routine host, or (without one) the play field.
platform::Component* RoutineHost(GamePlay& gp);

// Step 0: the first lesson's text and board.
platform::Routine InitTutorLine(platform::Ref<GamePlay> gp);
// The first placement's text change ("txt-completeline").
platform::Routine ChangeTutorTextRoutine(platform::Ref<GamePlay> gp);
// Step 1, after the first line: the second lesson's shapes, marker, text and board.
platform::Routine ChangeTutorLine(platform::Ref<GamePlay> gp);
// Step 2, after the second line: the "txt-startfun" alert, the tutorial's controllers go, a
// classic play field fades in over the tutorial, and the tutorial is removed.
platform::Routine EndTutorial(platform::Ref<GamePlay> gp);

// Opens one line (a column when `column`, else a row) and closes every other cell, all shown
// empty; the line's first cell becomes the pre-filled start cell.
void OpenLine(GamePlay& gp, bool column, int index);

// Closes every cell while the lessons change: nothing is placed until the next line opens,
// so the next lesson starts with its own shapes on offer.
void CloseAllCells(GamePlay& gp);

// After a move: when open cells are left but no offered shape fits them, offers the shapes of
// the active list that do (checked again until the move has settled).
void KeepLineCompletable(platform::Ref<GamePlay> gp);

}  // namespace tutorial
}  // namespace game
