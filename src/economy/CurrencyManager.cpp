/*
 * Keeps the balance in memory and handles a change in a fixed order: memory, store, event. A
 * listener that reads the balance during the event therefore sees the new value.
 */
#include "economy/CurrencyManager.h"

#include "platform/PreferenceStore.h"
#include "platform/Services.h"
#include "save/PrefKeys.h"

namespace game {

void CurrencyManager::Awake() {
  Singleton<CurrencyManager>::Awake();
  // The initial balance is only a fallback for a missing key; it is not written until the first
  // change.
  coinBalance = GetScene().GetServices().prefs->GetInt(save::keys::CoinBalance.name, InitialCoinBalance);
}

void CurrencyManager::Store() {
  save::Write(*GetScene().GetServices().prefs, save::keys::CoinBalance, coinBalance);
}

void CurrencyManager::AddCoinBalance(int coinBalanceToIncrease) {
  coinBalance += coinBalanceToIncrease;
  Store();
  if (OnCoinBalanceUpdated.HasSubscribers()) OnCoinBalanceUpdated.Raise(coinBalance);
}

bool CurrencyManager::deductBalance(int coinBalanceToDeduct) {
  if (coinBalance - coinBalanceToDeduct < 0) return false;
  coinBalance -= coinBalanceToDeduct;
  Store();
  if (OnCoinBalanceUpdated.HasSubscribers()) OnCoinBalanceUpdated.Raise(coinBalance);
  return true;
}

}  // namespace game
