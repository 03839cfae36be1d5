/*
 * Both handlers deactivate the object once the gate accepts the press; neither touches any
 * purchase state.
 */
#include "ui/PurchaseFail.h"

#include "core/ButtonPress.h"
#include "ui/ExtentionMethods.h"

namespace game {

void PurchaseFail::OnOkButtonPressed() {
  if (press::Gate()) ExtentionMethods::Deactivate(gameObject());
}

void PurchaseFail::OnCloseButtonPressed() {
  if (press::GateAndClick()) ExtentionMethods::Deactivate(gameObject());
}

}  // namespace game
