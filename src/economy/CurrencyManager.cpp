#include "economy/CurrencyManager.h"

#include "platform/PreferenceStore.h"
#include "platform/Services.h"
#include "save/PrefKeys.h"

namespace game {

void CurrencyManager::Awake() {
  Singleton<CurrencyManager>::Awake();
  platform::PreferenceStore* prefs = GetScene().GetServices().prefs;
  coinBalance = prefs ? prefs->GetInt(save::keys::CoinBalance.name, InitialCoinBalance) : InitialCoinBalance;
}

void CurrencyManager::Store() {
  if (platform::PreferenceStore* prefs = GetScene().GetServices().prefs) prefs->SetInt(save::keys::CoinBalance.name, coinBalance);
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
