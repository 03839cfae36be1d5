#include "ui/GamePlayUI.h"

#include "core/PlayField.h"
#include "platform/GameObject.h"
#include "platform/ui/Graphic.h"
#include "save/GameProgressManager.h"
#include "ui/Alert.h"
#include "core/ButtonPress.h"
#include "ui/ExtentionMethods.h"
#include "ui/StackManager.h"

namespace game {

Alert* GamePlayUI::AlertOf() {
  StackManager* stack = StackManager::Instance();
  platform::GameObject* window = stack ? stack->alertWindow.Get() : nullptr;
  return window ? window->GetComponent<Alert>() : nullptr;
}

platform::GameObject* GamePlayUI::RescueBackdrop() {
  StackManager* stack = StackManager::Instance();
  platform::GameObject* rescue = stack ? stack->recueScreen.Get() : nullptr;
  return rescue ? rescue->FindInChildren("BlackBg") : nullptr;
}

void GamePlayUI::EnableAlert(GameOverReason reason) {
  Alert* alert = AlertOf();
  if (!alert) return;
  if (alert->alertBg) alert->alertBg->gameObject()->SetActive(true);
  alert->gameObject()->SetActive(true);
  alert->SetAlertText(reason);
  alert->Fade();
}

void GamePlayUI::EnableAlert(std::string_view tag) {
  Alert* alert = AlertOf();
  if (!alert) return;
  alert->gameObject()->SetActive(true);
  alert->SetAlertTextByTag(tag);
  alert->Fade();
}

void GamePlayUI::OnPauseButtonPressed() {
  // No pause while the game ends: the ending's screens follow the alert.
  if (PlayField::Holding(*this).IsEnding()) return;
  if (!press::GateAndClick()) return;
  // Shown directly: not pushed and not animated. The back key opens it through the stack.
  if (StackManager* stack = StackManager::Instance())
    if (platform::GameObject* pause = stack->pauseSceen.Get()) pause->SetActive(true);
}

void GamePlayUI::ShowRescue(GameOverReason reason) {
  // While the offer is open nothing is saved, and the saved game of the mode is gone: a game
  // abandoned at the offer cannot be resumed.
  if (GameProgressManager* progress = PlayField::Holding(*this).Progress()) {
    progress->isSavingEnabled = false;
    progress->ClearProgress();
  }
  currentGameOverReson = reason;
  OnAlertEnded.Remove(rescueWait_);
  rescueWait_ = OnAlertEnded.Add([this] { ShowRescueScreen(); }, this);
}

void GamePlayUI::ShowRescueScreen() {
  OnAlertEnded.Remove(rescueWait_);
  rescueWait_ = 0;
  if (StackManager* stack = StackManager::Instance()) ExtentionMethods::Activate(stack->recueScreen.Get());
  Invoke("ChangeBlackScreens", 0.1f, &GamePlayUI::ChangeBlackScreens);
}

void GamePlayUI::ChangeBlackScreens() {
  HideAlertBackground();
  if (StackManager* stack = StackManager::Instance()) ExtentionMethods::Deactivate(stack->alertWindow.Get());
  if (platform::GameObject* backdrop = RescueBackdrop()) backdrop->SetActive(true);
}

void GamePlayUI::HideAlertBackground() {
  if (Alert* alert = AlertOf())
    if (alert->alertBg) alert->alertBg->gameObject()->SetActive(false);
}

void GamePlayUI::OnDestroy() { OnAlertEnded.Clear(); }

}  // namespace game
