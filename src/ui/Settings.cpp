/*
 * Each handler first asks the press gate and does nothing when it refuses; after that it switches
 * on a screen held by StackManager, opens the policy page, or just switches off this object.
 */
#include "ui/Settings.h"

#include "platform/GameObject.h"
#include "platform/Services.h"
#include "platform/services/DeviceServices.h"
#include "core/ButtonPress.h"
#include "ui/ExtentionMethods.h"
#include "ui/GameInfo.h"
#include "ui/StackManager.h"

namespace game {

void Settings::OnRateButtonPressed() {
  if (!press::GateAndClick()) return;
  if (StackManager* stack = StackManager::Instance()) ExtentionMethods::Activate(stack->rateScreen.Get());
}

void Settings::OnSelectLanguageButtonPressed() {
  if (!press::Gate()) return;
  if (StackManager* stack = StackManager::Instance()) ExtentionMethods::Activate(stack->selectLanguageScreen.Get());
  // Runs even without a StackManager, so the settings close either way.
  ExtentionMethods::Deactivate(gameObject());
}

void Settings::OnPrivacyPolicyPressed() {
  if (!press::Gate()) return;
  GameInfo* info = GameInfo::Instance();
  // A missing GameInfo skips only the page; the settings still close.
  if (info) GetScene().GetServices().links->Open(info->PrivacyPolicyURL);
  ExtentionMethods::Deactivate(gameObject());
}

void Settings::OnCloseButtonPressed() {
  if (!press::GateAndClick()) return;
  ExtentionMethods::Deactivate(gameObject());
}

}  // namespace game
