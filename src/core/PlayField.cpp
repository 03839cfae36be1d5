#include "core/PlayField.h"

#include "core/BlockShapeSpawner.h"
#include "core/FXManager.h"
#include "core/GamePlay.h"
#include "core/GameStateSaver.h"
#include "core/PlayFieldParts.h"
#include "save/GameProgressManager.h"

namespace game {

PlayField PlayField::Holding(const platform::Component& from) { return PlayField(PlayFieldOf(from)); }
PlayField PlayField::On(const platform::GameObject* object) { return PlayField(object ? object->GetComponent<GamePlay>() : nullptr); }
PlayField PlayField::Open() { return PlayField(OpenPlayFieldPart<GamePlay>()); }
PlayField PlayField::Current() { return PlayField(GamePlay::Instance()); }

bool PlayField::IsDestroying() const { return gp_ && gp_->IsDestroying(); }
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

}  // namespace game
