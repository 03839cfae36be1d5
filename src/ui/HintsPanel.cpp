#include "ui/HintsPanel.h"

#include "core/BlockShapeSpawner.h"
#include "core/ButtonPress.h"
#include "core/GamePlay.h"
#include "core/GameStateSaver.h"
#include "core/PlayFieldParts.h"
#include "core/Ports.h"

namespace game {

bool HintsPanel::Pay(int price) {
  if (!press::Gate()) return false;
  ICoins* coins = Port<ICoins>();
  if (coins && coins->deductBalance(price)) return true;
  OpenShopFor(price);
  return false;
}

// A paid hint changes the running game: it is written as a move would be, so a crash
// right after it keeps what the coins bought.
void HintsPanel::SaveGame() {
  if (GamePlay* gp = PlayFieldPart<GamePlay>(*this)) gp->SaveAfterMove();
}

namespace {
// A hint changes the board: the move still being shown is completed first.
void InterruptMove(const HintsPanel& panel) {
  if (GamePlay* gp = PlayFieldPart<GamePlay>(panel)) gp->Interrupt();
}
}  // namespace

void HintsPanel::Undo() {
  if (!Pay(kUndoPrice)) return;
  InterruptMove(*this);
  if (GameStateSaver* saver = PlayFieldPart<GameStateSaver>(*this)) saver->UndoState();
  SaveGame();
}

void HintsPanel::ShuffleShapes() {
  if (!Pay(kShufflePrice)) return;
  InterruptMove(*this);
  if (BlockShapeSpawner* spawner = PlayFieldPart<BlockShapeSpawner>(*this)) spawner->ShuffleShapes();
  // The new shapes arrive 0.4 s later.
  Invoke("SaveGame", 0.5f, &HintsPanel::SaveGame);
}

void HintsPanel::ClearGameField() {
  if (!Pay(kClearFieldPrice)) return;
  InterruptMove(*this);
  if (GamePlay* gp = PlayFieldPart<GamePlay>(*this)) gp->OnRescueDone(false);
}

}  // namespace game
