// The coin shop: a rewarded video pays 10 coins and closes the shop.
#pragma once

#include "platform/Component.h"

namespace game {

class RUSShop : public platform::Component {
 public:
  static constexpr int kRewardCoins = 10;
  void OnWatchAdForCoins();
  void OnReward();
  void OnCloseButtonPressed();
};

}  // namespace game
