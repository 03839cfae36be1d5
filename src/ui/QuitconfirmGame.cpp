/*
 * Handles two gated presses: staying deactivates the dialog, quitting is handed to GameController
 * and does nothing when there is none.
 */
#include "ui/QuitconfirmGame.h"

#include "core/ButtonPress.h"
#include "ui/ExtentionMethods.h"
#include "ui/GameController.h"

namespace game {

void QuitconfirmGame::OnStayButtonPressed() {
  if (!press::GateAndClick()) return;
  ExtentionMethods::Deactivate(gameObject());
}

void QuitconfirmGame::OnQuitButtonPressed() {
  if (!press::GateAndClick()) return;
  if (GameController* game = GameController::Instance()) game->QuitGame();
}

}  // namespace game
