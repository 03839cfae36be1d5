#include "economy/RUSShop.h"

#include "core/ButtonPress.h"
#include "core/Ports.h"
#include "economy/CurrencyManager.h"
#include "platform/Ref.h"

namespace game {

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
  if (CurrencyManager* m = CurrencyManager::Instance()) m->AddCoinBalance(kRewardCoins);
  if (IScreens* screens = Port<IScreens>()) screens->Close(gameObject());
}

void RUSShop::OnCloseButtonPressed() {
  if (!press::GateAndClick()) return;
  if (IScreens* screens = Port<IScreens>()) screens->Close(gameObject());
}

}  // namespace game
