/*
 * Both buttons only deactivate the screen when the gate accepts the press; nothing is granted or
 * recorded here.
 */
#include "ui/PurchaseSuccess.h"

#include "core/ButtonPress.h"
#include "ui/ExtentionMethods.h"

namespace game {

void PurchaseSuccess::OnOkButtonPressed() {
  if (press::Gate()) ExtentionMethods::Deactivate(gameObject());
}

void PurchaseSuccess::OnCloseButtonPressed() {
  if (press::GateAndClick()) ExtentionMethods::Deactivate(gameObject());
}

}  // namespace game
