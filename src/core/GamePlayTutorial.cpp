// GamePlay's part in the in-game help and in the first-launch tutorial: which help a game
// starts with, what follows when a help pop-up closes, and the tutorial's steps (each step
// raised by a cleared line; the lessons themselves are in Tutorial.cpp).
#include "core/GamePlay.h"
#include "core/InGameHelp.h"
#include "core/Ports.h"
#include "core/Timer.h"
#include "core/Tutorial.h"
#include "platform/PreferenceStore.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "save/PrefKeys.h"

namespace game {

namespace {
// Owner tags of the tutorial's subscriptions on the play field's callback lists.
constexpr char kTutorStepsOwner = 0;
constexpr char kTutorTextOwner = 0;
constexpr char kTutorOfferOwner = 0;

int ReadInt(platform::Scene& scene, std::string_view key, int fallback) {
  return scene.GetServices().prefs->GetInt(key, fallback);
}
}  // namespace

// ==== in-game help ==========================================================================

void GamePlay::CheckForHelp() {
  const GameMode mode = CurrentMode();
  if (mode == GameMode::TUTORIAL || mode == GameMode::CLASSIC) {
    ShowBasicHelp();
    return;
  }
  if (ReadInt(GetScene(), save::keys::IsHelpShown.With(ModeName(mode)), 0) != 0) {
    ShowBasicHelp();
    return;
  }
  InGameHelp* help = gameObject()->GetComponent<InGameHelp>();
  if (!help) help = gameObject()->AddComponent<InGameHelp>();
  help->StartHelp();
  isHelpOnScreen = true;
}

void GamePlay::ShowBasicHelp() {
  if (save::Read(*GetScene().GetServices().prefs, save::keys::IsBasicHelpShown) != 0) return;
  InGameHelp* help = gameObject()->GetComponent<InGameHelp>();
  if (!help) help = gameObject()->AddComponent<InGameHelp>();
  if (help->helpObject) return;  // the hand is already on screen
  if (help->ShowBasicHelp()) isHelpOnScreen = true;
}

void GamePlay::OnHelpPopupClosed() {
  if (CurrentMode() == GameMode::TIMED && timeSlider) timeSlider->ResumeTimer();
  ShowBasicHelp();
  if (IRatePrompt* rate = Port<IRatePrompt>()) rate->ShowRateScreen();
}

void GamePlay::StopHelp() {
  if (InGameHelp* help = gameObject()->GetComponent<InGameHelp>()) help->StopHelp();
  isHelpOnScreen = false;
}

// ==== tutorial ==============================================================================

void GamePlay::StartTutorial() {
  platform::Ref<GamePlay> self(this);
  OnBreakLine.Add([self] { if (GamePlay* g = self.Get()) g->TutorNextStep(); }, &kTutorStepsOwner);
  OnShapePlaced.Add([self] { if (GamePlay* g = self.Get()) g->ChangeTutorText(); }, &kTutorTextOwner);
  // Every move in a lesson: the shapes on offer must still be able to finish the line.
  OnShapePlaced.Add([self] {
    if (GamePlay* g = self.Get()) g->Invoke("KeepLineCompletable", 0.5f, [self] { tutorial::KeepLineCompletable(self); });
  }, &kTutorOfferOwner);
}

void GamePlay::TutorNextStep() {
  const int step = tutorStep++;
  platform::Ref<GamePlay> self(this);
  platform::Component* host = tutorial::RoutineHost(*this);
  switch (step) {
    case 0: host->StartRoutine(tutorial::InitTutorLine(self)); break;
    case 1:
      tutorial::CloseAllCells(*this);
      host->StartRoutine(tutorial::ChangeTutorLine(self));
      break;
    case 2:
      tutorial::CloseAllCells(*this);
      host->StartRoutine(tutorial::EndTutorial(self));
      break;
    default: break;  // the hand-over is under way: later lines change nothing
  }
}

void GamePlay::ChangeTutorText() {
  OnShapePlaced.RemoveOwner(&kTutorTextOwner);
  tutorial::RoutineHost(*this)->StartRoutine(tutorial::ChangeTutorTextRoutine(platform::Ref<GamePlay>(this)));
}

// ==== the lessons' board =====================================================================

void GamePlay::OpenLessonLine(int lesson, bool column, int index) {
  tutorLessonOpen = lesson;
  Board& board = *board_;
  for (int i = 0; i < board.Size(); ++i) {
    BoardCell& cell = board[i];
    cell.open = (column ? board.ColumnOf(i) : board.RowOf(i)) == index;
    // Empty: a block dropped in the moment between the lessons would otherwise stay on the
    // board, invisible.
    cell.filled = false;
    cell.blockId = -1;
  }
  if (BoardCell* start = column ? board.At(0, index) : board.At(index, 0)) {
    start->filled = true;
    start->blockId = 0;  // the one-block template
  }
}

void GamePlay::CloseLessonCells() {
  tutorLessonOpen = 0;
  for (int i = 0; i < board_->Size(); ++i) (*board_)[i].open = false;
}

}  // namespace game
