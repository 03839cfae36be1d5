/*
 * Both the balance event and Refresh end in Show, which alone decides whether the price is covered
 * and restyles the button, label and icon to match.
 */
#include "economy/PriceTag.h"

#include "economy/CurrencyManager.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

namespace game {

void PriceTag::OnEnable() {
  sub_ = CurrencyManager::OnCoinBalanceUpdated.Add([this](int b) { Show(b); }, this);
  Refresh();
}

void PriceTag::Refresh() {
  CurrencyManager* m = CurrencyManager::Instance();
  Show(m ? m->GetCoinBalance() : 0);
}

void PriceTag::OnDisable() { CurrencyManager::OnCoinBalanceUpdated.Remove(sub_); }

void PriceTag::Show(int balance) {
  if (priceSource) price = priceSource();
  // The comparison is strict, so a balance of 50 covers a price of 50.
  short_ = balance < price;
  if (platform::CanvasGroup* g = button.Get()) g->SetAlpha(short_ ? shortButtonAlpha : 1.f);
  if (platform::Text* t = amount.Get()) t->SetColor(short_ ? shortColor : affordableColor);
  if (platform::Image* icon = coinIcon.Get()) {
    // Starts from the icon's current colour, so only its alpha changes.
    platform::Color c = icon->color;
    c.a = short_ ? shortIconAlpha : 1.f;
    icon->SetColor(c);
  }
}

}  // namespace game
