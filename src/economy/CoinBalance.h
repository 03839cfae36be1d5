// A coin label: shows the balance at once when it is enabled or starts, and counts to each
// new balance over 15 frames (14 intermediate values, then the balance). A tap opens the shop.
#pragma once

#include "platform/Component.h"
#include "platform/Event.h"

namespace platform {
class Text;
}

namespace game {

class CoinBalance : public platform::Component {
 public:
  platform::Text* txtCoinBalance = nullptr;

  void OnEnable() override;
  void Start() override;
  void OnDisable() override;

  void SetCoinBalance(int coinBalance);
  void OnCoinBalanceUpdated(int coinBalance);
  void OnBalanceClicked();

 private:
  platform::Routine Count(int target);
  platform::Event<int>::Id sub_ = 0;
};

}  // namespace game
