/*
 * Keeps a coin label in step with the shared balance. Enabling subscribes and writes the balance
 * directly, as does the start; each later update starts a routine that counts from the number the
 * label shows. Disabling ends the subscription.
 */
#include "economy/CoinBalance.h"

#include <string>

#include "core/ButtonPress.h"
#include "core/Extentions.h"
#include "core/NumberText.h"
#include "core/Ports.h"
#include "economy/CurrencyManager.h"
#include "platform/ui/Graphic.h"

namespace game {

namespace {
int CurrentBalance() {
  CurrencyManager* m = CurrencyManager::Instance();
  return m ? m->GetCoinBalance() : 0;
}
}  // namespace

void CoinBalance::OnEnable() {
  sub_ = CurrencyManager::OnCoinBalanceUpdated.Add([this](int b) { OnCoinBalanceUpdated(b); }, this);
  SetCoinBalance(CurrentBalance());
}

void CoinBalance::Start() { SetCoinBalance(CurrentBalance()); }

void CoinBalance::OnDisable() { CurrencyManager::OnCoinBalanceUpdated.Remove(sub_); }

void CoinBalance::SetCoinBalance(int coinBalance) {
  if (txtCoinBalance) txtCoinBalance->SetText(FormatNumber(coinBalance));
}

void CoinBalance::OnCoinBalanceUpdated(int coinBalance) { StartRoutine(Count(coinBalance)); }

platform::Routine CoinBalance::Count(int target) {
  int s = ParseShownNumber(txtCoinBalance ? txtCoinBalance->GetText() : std::string(), 0);
  // Widened because the difference of two ints can overflow. The division drops the remainder:
  // from 100 to 200 the step is 6, the loop ends at 184 and the final write sets 200.
  const int step = static_cast<int>((static_cast<long long>(target) - s) / 15);
  for (int i = 0; i < 14; ++i) {
    s += step;
    SetCoinBalance(s);
    co_await platform::WaitEndOfFrame{};
  }
  SetCoinBalance(target);
}

void CoinBalance::OnBalanceClicked() {
  if (!press::Gate()) return;
  if (IScreens* screens = Port<IScreens>()) screens->Open(screens->GetScreen(IScreens::Screen::Shop));
}

}  // namespace game
