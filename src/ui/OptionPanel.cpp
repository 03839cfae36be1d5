/*
 * Menu button handlers, most of which open a screen by passing a StackManager member to one shared
 * helper. The rating handler instead asks GameController about the network and then uses the link
 * service.
 */
#include "ui/OptionPanel.h"

#include "platform/Services.h"
#include "platform/services/DeviceServices.h"
#include "core/ButtonPress.h"
#include "ui/ExtentionMethods.h"
#include "ui/GameController.h"
#include "ui/GameInfo.h"
#include "ui/StackManager.h"

namespace game {

namespace {
// Takes a pointer to member, so callers can name a screen without holding a StackManager. The
// instance is looked up at the press; without one, nothing opens.
void Open(platform::Ref<platform::GameObject> StackManager::*screen) {
  if (StackManager* stack = StackManager::Instance()) ExtentionMethods::Activate((stack->*screen).Get());
}
}  // namespace

void OptionPanel::OnSettingsButtonPressed() {
  if (press::GateAndClick()) Open(&StackManager::settingsScreen);
}

void OptionPanel::OnSelectThemeButtonPressed() {
  if (press::GateAndClick()) Open(&StackManager::selectThemeScreen);
}

void OptionPanel::OnShopButtonPressed() {
  if (press::GateAndClick()) Open(&StackManager::shopScreen);
}

void OptionPanel::OnSelectLanguageButtonPressed() {
  // Not gated: a double tap opens the list once (the second open only replays its animation).
  press::Click();
  Open(&StackManager::selectLanguageScreen);
}

void OptionPanel::OnRateButtonPressed() {
  if (!press::GateAndClick()) return;
  GameController* game = GameController::Instance();
  // Checked after the gate, so a press without network still passes through the gate and then
  // opens nothing.
  if (!game || !game->isInternetAvailable()) return;
  GetScene().GetServices().links->Open(GameInfo::ReviewURL);
}

void OptionPanel::OnMessagesButtonPressed() { press::GateAndClick(); }

void OptionPanel::OnShareButtonPressed() { press::GateAndClick(); }

}  // namespace game
