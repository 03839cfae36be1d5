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
  if (!game || !game->isInternetAvailable()) return;
  GetScene().GetServices().links->Open(GameInfo::ReviewURL);
}

void OptionPanel::OnMessagesButtonPressed() {
  if (!press::GateAndClick()) return;
  GameInfo* info = GameInfo::Instance();
  if (info && !info->SupportMailURL.empty()) GetScene().GetServices().links->Open(info->SupportMailURL);
}

// The store page is a web link: like the rate button, it needs the network.
void OptionPanel::OnShareButtonPressed() {
  if (!press::GateAndClick()) return;
  GameInfo* info = GameInfo::Instance();
  GameController* game = GameController::Instance();
  if (!info || info->StorePageURL.empty() || !game || !game->isInternetAvailable()) return;
  GetScene().GetServices().links->Open(info->StorePageURL);
}

}  // namespace game
