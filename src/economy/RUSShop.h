// The coin shop: a rewarded video pays 10 coins and closes the shop. Opened for a purchase the
// balance did not cover, it says how many coins are missing for it (the line hides once the
// balance covers the price, and when the shop was opened for no purchase).
#pragma once

#include <string>

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Ref.h"

namespace platform {
class Text;
}

namespace game {

class RUSShop : public platform::Component {
 public:
  static constexpr int kRewardCoins = 10;
  // Layout data: the missing-coins line ("txt-shop-missing" with {num} the coins missing and
  // {s} the coin as the label's inline sprite 0).
  platform::Ref<platform::Text> txtMissing;

  void OnEnable() override;
  void OnDisable() override;
  void OnWatchAdForCoins();
  void OnReward();
  void OnCloseButtonPressed();
  // Coins still missing for the purchase the shop was opened for (0 when none or covered).
  int MissingCoins() const;
  // "txt-shop-missing" filled in for `missing` coins.
  static std::string MissingTextOf(int missing);

 private:
  void ShowMissing();
  platform::Event<int>::Id sub_ = 0;
};

}  // namespace game
