// A purchase-result screen for a store flow the game does not run yet: OK and close both
// close it (only close clicks).
#pragma once

#include "platform/Component.h"

namespace game {

class PurchaseFail : public platform::Component {
 public:
  void OnOkButtonPressed();
  void OnCloseButtonPressed();
};

}  // namespace game
