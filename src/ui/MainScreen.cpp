#include "ui/MainScreen.h"

#include "core/PlayField.h"

#include "core/Ports.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/PreferenceStore.h"
#include "platform/Services.h"
#include "save/PrefKeys.h"
#include "core/ButtonPress.h"
#include "ui/ExtentionMethods.h"
#include "ui/GameController.h"
#include "ui/GameInfo.h"
#include "ui/PlayFieldClock.h"
#include "ui/StackManager.h"

namespace game {

std::string_view MainScreen::ButtonNameOf(GameMode mode) {
  switch (mode) {
    case GameMode::CLASSIC: return "btn-classic";
    case GameMode::TIMED: return "btn-timed";
    case GameMode::BLAST: return "btn-blast";
    case GameMode::ADVANCE: return "btn-other-figures";
    case GameMode::ROTATE: return "btn-rotate-figures";
    case GameMode::TUTORIAL: break;
  }
  return {};
}

void MainScreen::Awake() {
  SetUpModeSelection();
  CheckTutor();
}

void MainScreen::OnEnable() {
  IAttempts* attempts = Port<IAttempts>();
  const int animated = save::Read(*GetScene().GetServices().prefs, save::keys::ThemeButtonAnimated);
  if (attempts && attempts->GetCount() == 1 && animated != 1)
    if (platform::Component* hint = themeButtonHint.Get()) hint->SetEnabled(true);
}

void MainScreen::SetUpModeSelection() {
  GameInfo* info = GameInfo::Instance();
  if (!info) return;
  for (const GameModesInfo& entry : info->gameModesInfo) {
    std::string_view name = ButtonNameOf(entry.gameMode);
    if (name.empty()) continue;
    if (platform::GameObject* button = gameObject()->FindInChildren(name)) button->SetActive(entry.isActive);
  }
}

void MainScreen::CheckTutor() {
  if (save::Read(*GetScene().GetServices().prefs, save::keys::IsTutorCompleted) == 0) StartTutorial();
}

void MainScreen::StartTutorial() {
  // The mark comes first: an app quit or killed during the tutorial never shows it again.
  save::Write(*GetScene().GetServices().prefs, save::keys::IsTutorCompleted, 1);
  GameController::SetGameMode(GameMode::TUTORIAL);
  StackManager* stack = StackManager::Instance();
  platform::GameObject* parent = stack ? stack->screenParent.Get() : nullptr;
  if (platform::GameObject* field = GetScene().Instantiate(kTutorialPlayField, parent, false))
    field->SetName("TutorialGamePlay");
}

void MainScreen::OnClassicButtonPressed() { OnModeButton(GameMode::CLASSIC, false); }
void MainScreen::OnTimedButtonPressed() { OnModeButton(GameMode::TIMED, false); }
void MainScreen::OnBlastButtonPressed() { OnModeButton(GameMode::BLAST, true); }
void MainScreen::OnAdvanceButtonPressed() { OnModeButton(GameMode::ADVANCE, true); }
void MainScreen::OnRotateButtonPressed() { OnModeButton(GameMode::ROTATE, true); }

void MainScreen::OnModeButton(GameMode mode, bool closeSelf) {
  if (!press::GateAndClick()) return;
  const GameMode previous = GameController::gameMode();
  GameController::SetGameMode(mode);
  StackManager* stack = StackManager::Instance();
  platform::GameObject* field = stack ? stack->gamePlayScreen.Get() : nullptr;
  // A finished game (left through the game-over screen's back key, which keeps its play
  // field) is never continued: the same mode then starts a new game, as another mode would.
  const bool finished = PlayField::On(field).IsOver();
  if (previous != mode || finished) {
    StartRoutine(RestartGamePlay());
    return;
  }
  if (!stack) return;
  const bool resumed = field && !field->ActiveSelf();  // hidden by the pause screen's home button
  stack->ActivateGamePlay();
  // A timed game left through the pause screen's home button kept its countdown stopped;
  // it runs again now that the same game is back on screen.
  if (resumed && mode == GameMode::TIMED) ResumePlayFieldClock();
  ExtentionMethods::Deactivate(stack->mainMenu.Get());
  if (closeSelf) ExtentionMethods::Deactivate(gameObject());
}

void MainScreen::OnCloseButtonPressed() {
  if (!press::GateAndClick()) return;
  ExtentionMethods::Deactivate(gameObject());
}

platform::Routine MainScreen::RestartGamePlay() {
  if (StackManager* stack = StackManager::Instance()) stack->DeactivateGamePlay();
  co_await platform::WaitSeconds{0.1f};
  if (StackManager* stack = StackManager::Instance()) {
    stack->ActivateGamePlay();
    ExtentionMethods::Deactivate(stack->mainMenu.Get());
  }
}

}  // namespace game
