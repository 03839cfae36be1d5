// The coin balance: kept in the preference store under "coinBalance" (15 for a new player),
// written on every change and announced to every coin label. Spending succeeds only when the
// balance covers the amount; a refused charge changes nothing.
#pragma once

#include "core/Ports.h"
#include "platform/Event.h"
#include "platform/Singleton.h"
#include "save/Count.h"

namespace game {

class CurrencyManager : public platform::Singleton<CurrencyManager>, public ICoins {
 public:
  int InitialCoinBalance = 15;
  int coinBalance = 0;
  static inline platform::Event<int> OnCoinBalanceUpdated;
  // The balance stays within these (a stored value beyond them is taken at the nearer end).
  static constexpr int kMinBalance = -save::kMaxCount;
  static constexpr int kMaxBalance = save::kMaxCount;

  void Awake() override;
  int GetCoinBalance() const override { return coinBalance; }
  // Adds any amount (0 and negative included; the sum saturates), stores it, raises the update.
  void AddCoinBalance(int coinBalanceToIncrease) override;
  // True (and the amount taken) exactly when the balance is at least the amount.
  bool deductBalance(int coinBalanceToDeduct) override;
  void SetWantedPrice(int price) override { wantedPrice = price; }
  // The price of the purchase the balance fell short of, while the shop is open for it.
  int wantedPrice = 0;

 private:
  void Store();
};

}  // namespace game
