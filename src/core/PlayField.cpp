/*
 * Passes requests from outside the core to one GamePlay and to the parts found on its play field.
 * The four ways of getting a handle differ only in how they look for that GamePlay. When none is
 * found the handle is empty: actions do nothing and queries give false or nullptr. The one real
 * computation is the search for the lowest cell where an offered shape fits, which reads the live
 * board and changes nothing.
 */
#include "core/PlayField.h"

#include "core/Block.h"
#include "core/BlockShapeSpawner.h"
#include "core/FXManager.h"
#include "core/GamePlay.h"
#include "core/GameStateSaver.h"
#include "core/PlayFieldParts.h"
#include "core/Rules.h"
#include "core/ShapeInfo.h"
#include "core/Timer.h"
#include "save/GameProgressManager.h"

namespace game {

PlayField PlayField::Holding(const platform::Component& from) { return PlayField(PlayFieldOf(from)); }
PlayField PlayField::On(const platform::GameObject* object) { return PlayField(object ? object->GetComponent<GamePlay>() : nullptr); }
PlayField PlayField::Open() { return PlayField(OpenPlayFieldPart<GamePlay>()); }
PlayField PlayField::Current() { return PlayField(GamePlay::Instance()); }

bool PlayField::IsDestroying() const { return gp_ && gp_->IsDestroying(); }
// True already while an ending runs, whereas IsOver waits for isGameOver.
bool PlayField::IsEnding() const { return gp_ && (gp_->isEnding || gp_->isGameOver); }
bool PlayField::IsOver() const { return gp_ && gp_->isGameOver; }

void PlayField::Interrupt() const {
  if (gp_) gp_->Interrupt();
}
void PlayField::SaveAfterMove() const {
  if (gp_) gp_->SaveAfterMove();
}
void PlayField::OnRescueDone(bool isFreeRescue) const {
  if (gp_) gp_->OnRescueDone(isFreeRescue);
}
void PlayField::OnGameOver() const {
  if (gp_) gp_->OnGameOver();
}
void PlayField::OnHelpPopupClosed() const {
  if (gp_) gp_->OnHelpPopupClosed();
}

void PlayField::UndoState() const {
  // The saver is looked up under this handle's own GamePlay, so an undo reaches the same field
  // even while another is being opened.
  if (GameStateSaver* saver = gp_ ? PlayFieldPart<GameStateSaver>(*gp_) : nullptr) saver->UndoState();
}
void PlayField::ShuffleShapes() const {
  if (BlockShapeSpawner* spawner = gp_ ? PlayFieldPart<BlockShapeSpawner>(*gp_) : nullptr) spawner->ShuffleShapes();
}

Timer* PlayField::Countdown() const { return gp_ ? gp_->timeSlider : nullptr; }

GameProgressManager* PlayField::Progress() const { return gp_ ? PlayFieldPart<GameProgressManager>(*gp_) : nullptr; }

void PlayField::PlayRewardFX() {
  if (FXManager* fx = OpenPlayFieldPart<FXManager>()) fx->PlayRewardFX();
}

platform::GameObject* PlayField::Root() const { return gp_ ? gp_->gameObject() : nullptr; }

void PlayField::PauseCountdown() const {
  if (Timer* t = Countdown()) t->PauseTimer();
}
void PlayField::ResumeCountdown() const {
  if (Timer* t = Countdown()) t->ResumeTimer();
}

platform::GameObject* PlayField::ShapeTray() const {
  BlockShapeSpawner* spawner = gp_ ? PlayFieldPart<BlockShapeSpawner>(*gp_) : nullptr;
  // The tray is simply the object that carries the spawner.
  return spawner ? spawner->gameObject() : nullptr;
}

platform::GameObject* PlayField::ShapeOnOffer(const platform::GameObject* container) {
  ShapeInfo* shape = BlockShapeSpawner::ShapeIn(container);
  return shape ? shape->gameObject() : nullptr;
}

// Tries each cell as the place of the shape's first block and keeps the best one. Rows count
// downwards, so the lowest fit is the one with the largest row number.
bool PlayField::FindLowestFit(size_t index, LowestFit& out) const {
  BlockShapeSpawner* spawner = gp_ ? PlayFieldPart<BlockShapeSpawner>(*gp_) : nullptr;
  ShapeInfo* shape = spawner ? spawner->ShapeInContainer(index) : nullptr;
  if (!shape || shape->ShapeBlocks.empty()) return false;
  // gp_ needs no check from here on: a shape was found, which takes a spawner, which takes a gp_.
  const Board& board = gp_->BoardNow();
  const std::span<const rules::Offset> blocks = gp_->OffsetsOf(*shape);
  // Row-major, so of the fitting cells in the lowest row the first found is the leftmost.
  const Block* best = nullptr;
  int bestRow = -1;
  for (int r = 0, rows = gp_->TotalRows(), cols = gp_->TotalColumns(); r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      const Block* cell = gp_->CellAt(r, c);
      // Testing r > bestRow first skips the rest of a row once it has a fit, and the costlier fit
      // test with it. With fits at (6,2), (8,1) and (8,4), row 8 replaces row 6 and (8,4) is
      // passed over, leaving (8,1).
      if (cell && r > bestRow && rules::FitsAt(board, blocks, r, c, rules::Closed::Block)) {
        best = cell;
        bestRow = r;
      }
    }
  if (!best) return false;
  out.anchorCell = best->gameObject()->WorldRect();
  // A caller may reuse the same LowestFit, so the steps of an earlier shape must go first.
  out.blocks.clear();
  for (const rules::Offset& o : blocks) out.blocks.push_back({o.row, o.column});
  out.blockImage = shape->blockImage;
  return true;
}

}  // namespace game
