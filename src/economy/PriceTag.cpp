#include "economy/PriceTag.h"

#include "economy/CurrencyManager.h"
#include "platform/ui/Graphic.h"

namespace game {

void PriceTag::OnEnable() {
  sub_ = CurrencyManager::OnCoinBalanceUpdated.Add([this](int b) { Show(b); }, this);
  CurrencyManager* m = CurrencyManager::TryInstance();
  Show(m ? m->GetCoinBalance() : 0);
}

void PriceTag::OnDisable() { CurrencyManager::OnCoinBalanceUpdated.Remove(sub_); }

void PriceTag::Show(int balance) {
  short_ = balance < price;
  if (amount) amount->SetColor(short_ ? shortColor : affordableColor);
  if (coinIcon) {
    platform::Color c = coinIcon->color;
    c.a = short_ ? shortIconAlpha : 1.f;
    coinIcon->SetColor(c);
  }
}

}  // namespace game
