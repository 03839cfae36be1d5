/*
 * Shows how many coins a wanted purchase still lacks and pays out the reward of a watched video.
 * The wanted price lives in CurrencyManager, so the missing amount is computed afresh on enabling
 * and on every balance event, and disabling clears that price.
 */
#include "economy/RUSShop.h"

#include "core/ButtonPress.h"
#include "core/Ports.h"
#include "economy/CurrencyManager.h"
#include "platform/Ref.h"
#include "platform/ui/Graphic.h"

namespace game {

namespace {
void ReplaceAll(std::string& s, std::string_view what, std::string_view with) {
  // The search resumes after the inserted text, so a replacement containing `what` is not replaced
  // again. `what` must not be empty, or the loop would never end.
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
    s.replace(at, what.size(), with);
}
}  // namespace

void RUSShop::OnEnable() {
  // The event's value is ignored because MissingCoins reads the balance from the manager.
  sub_ = CurrencyManager::OnCoinBalanceUpdated.Add([this](int) { ShowMissing(); }, this);
  ShowMissing();
}

// A later opening (from the coin balance) is for no purchase.
void RUSShop::OnDisable() {
  CurrencyManager::OnCoinBalanceUpdated.Remove(sub_);
  if (CurrencyManager* m = CurrencyManager::Instance()) m->wantedPrice = 0;
}

int RUSShop::MissingCoins() const {
  CurrencyManager* m = CurrencyManager::Instance();
  if (!m || m->wantedPrice <= 0) return 0;
  // A price of 50 with a balance of 30 gives 20; a balance of 50 or more gives 0, never a negative
  // count.
  return m->wantedPrice > m->GetCoinBalance() ? m->wantedPrice - m->GetCoinBalance() : 0;
}

std::string RUSShop::MissingTextOf(int missing) {
  std::string text = LocalizedTextOf("txt-shop-missing");
  ReplaceAll(text, "{num}", std::to_string(missing));
  ReplaceAll(text, "{s}", "<sprite index=0>");
  return text;
}

void RUSShop::ShowMissing() {
  platform::Text* t = txtMissing.Get();
  if (!t) return;
  const int missing = MissingCoins();
  t->gameObject()->SetActive(missing > 0);
  if (missing > 0) t->SetText(MissingTextOf(missing));
}

void RUSShop::OnWatchAdForCoins() {
  if (!press::Gate()) return;
  IAds* ads = Port<IAds>();
  if (!ads) return;
  // The reward may arrive after this screen has gone; a weak handle keeps the callback safe.
  platform::Ref<RUSShop> self(this);
  ads->ShowRewarded([self] {
    if (RUSShop* s = self.Get()) s->OnReward();
  });
}

void RUSShop::OnReward() {
  // Paying comes before closing and does not depend on a screen port being there.
  if (CurrencyManager* m = CurrencyManager::Instance()) m->AddCoinBalance(kRewardCoins);
  if (IScreens* screens = Port<IScreens>()) screens->Close(gameObject());
}

void RUSShop::OnCloseButtonPressed() {
  if (!press::GateAndClick()) return;
  if (IScreens* screens = Port<IScreens>()) screens->Close(gameObject());
}

}  // namespace game
