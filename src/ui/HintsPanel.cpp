#include "ui/HintsPanel.h"

#include "core/ButtonPress.h"
#include "core/PlayField.h"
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
  PlayField::Holding(*this).SaveAfterMove();
}

namespace {
// A hint changes the board: the move still being shown is completed first.
void InterruptMove(const HintsPanel& panel) {
  PlayField::Holding(panel).Interrupt();
}
}  // namespace

void HintsPanel::Undo() {
  if (!Pay(kUndoPrice)) return;
  InterruptMove(*this);
  PlayField::Holding(*this).UndoState();
  SaveGame();
}

void HintsPanel::ShuffleShapes() {
  if (!Pay(kShufflePrice)) return;
  InterruptMove(*this);
  PlayField::Holding(*this).ShuffleShapes();
  // The new shapes arrive 0.4 s later.
  Invoke("SaveGame", 0.5f, &HintsPanel::SaveGame);
}

void HintsPanel::ClearGameField() {
  if (!Pay(kClearFieldPrice)) return;
  InterruptMove(*this);
  PlayField::Holding(*this).OnRescueDone(false);
}

}  // namespace game
