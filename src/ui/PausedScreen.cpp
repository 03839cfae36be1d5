#include "ui/PausedScreen.h"

#include "core/PlayField.h"
#include "core/Ports.h"
#include "platform/GameObject.h"
#include "save/GameProgressManager.h"
#include "core/ButtonPress.h"
#include "ui/ExtentionMethods.h"
#include "ui/GameController.h"
#include "ui/PlayFieldClock.h"
#include "ui/StackManager.h"

namespace game {

namespace {
bool PlayFieldExists() {
  StackManager* stack = StackManager::Instance();
  return stack && stack->gamePlayScreen.Get();
}
}  // namespace

void PausedScreen::OnEnable() {
  hasGameExit = false;
  // Pausing interrupts the move: a drag ends (the shape goes home) and the move completes.
  PlayField::Open().Interrupt();
  if (PlayFieldExists() && GameController::gameMode() == GameMode::TIMED) PausePlayFieldClock();
}

void PausedScreen::OnDisable() {
  if (!hasGameExit && PlayFieldExists() && GameController::gameMode() == GameMode::TIMED) ResumePlayFieldClock();
}

void PausedScreen::OnCloseButtonPressed() {
  if (!press::GateAndClick()) return;
  ExtentionMethods::Deactivate(gameObject());
}

void PausedScreen::OnResetButtonPressed() {
  if (!press::GateAndClick()) return;
  StartRoutine(ResetGame());
}

platform::Routine PausedScreen::ResetGame() {
  if (IAds* ads = Port<IAds>()) ads->ShowInterstitial(nullptr);
  // The running game is thrown away: its saved copy goes too, or the new play field would
  // restore it (every placement and every trip to the background writes it).
  if (GameProgressManager* progress = OpenPlayFieldPart<GameProgressManager>()) progress->ClearProgress();
  if (StackManager* stack = StackManager::Instance()) stack->DeactivateGamePlay();
  co_await platform::WaitSeconds{0.1f};
  if (StackManager* stack = StackManager::Instance()) stack->ActivateGamePlay();
  ExtentionMethods::Deactivate(gameObject());
}

void PausedScreen::OnHomeButtonPressed() {
  if (!press::Gate()) return;
  // A game whose saving is off (an ending under way, a finished game) is not written back.
  if (GameProgressManager* progress = OpenPlayFieldPart<GameProgressManager>(); progress && progress->isSavingEnabled)
    progress->SaveGame();
  if (IAds* ads = Port<IAds>()) ads->ShowInterstitial(nullptr);
  hasGameExit = true;
  press::Click();
  StackManager* stack = StackManager::Instance();
  if (stack) {
    ExtentionMethods::Activate(stack->mainMenu.Get());
    if (platform::GameObject* field = stack->gamePlayScreen.Get()) field->SetActive(false);
  }
  ExtentionMethods::Deactivate(gameObject());
  if (IRatePrompt* rate = Port<IRatePrompt>()) rate->ShowRateScreen();
  if (IAds* ads = Port<IAds>()) ads->OnGameEnded();
}

}  // namespace game
