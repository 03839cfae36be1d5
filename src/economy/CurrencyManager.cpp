/*
 * Holds the coin balance in memory and mirrors it to the preference store. Each accepted change
 * sets the field, stores it and only then raises the event, so a subscriber that asks for the
 * balance gets the new one.
 */
#include "economy/CurrencyManager.h"

#include <cstdint>

#include "platform/PreferenceStore.h"
#include "platform/Services.h"
#include "save/PrefKeys.h"

namespace game {

void CurrencyManager::Awake() {
  Singleton<CurrencyManager>::Awake();
  coinBalance = save::Bounded(GetScene().GetServices().prefs->GetInt(save::keys::CoinBalance.name, InitialCoinBalance),
                              kMinBalance, kMaxBalance);
}

void CurrencyManager::Store() {
  save::Write(*GetScene().GetServices().prefs, save::keys::CoinBalance, coinBalance);
}

void CurrencyManager::AddCoinBalance(int coinBalanceToIncrease) {
  coinBalance = save::SaturatingAdd(coinBalance, coinBalanceToIncrease, kMinBalance, kMaxBalance);
  Store();
  if (OnCoinBalanceUpdated.HasSubscribers()) OnCoinBalanceUpdated.Raise(coinBalance);
}

bool CurrencyManager::deductBalance(int coinBalanceToDeduct) {
  // The 64-bit difference cannot overflow. A balance of 15 less 20 leaves -5 and is refused before
  // anything is written.
  const std::int64_t left = static_cast<std::int64_t>(coinBalance) - coinBalanceToDeduct;
  if (left < 0) return false;
  coinBalance = save::Bounded(left, kMinBalance, kMaxBalance);
  Store();
  if (OnCoinBalanceUpdated.HasSubscribers()) OnCoinBalanceUpdated.Raise(coinBalance);
  return true;
}

}  // namespace game
