#include "economy/RUSShop.h"

#include "core/Ports.h"
#include "economy/CurrencyManager.h"
#include "platform/Ref.h"

namespace game {

void RUSShop::OnWatchAdForCoins() {
  IInputGate* gate = Port<IInputGate>();
  if (gate && !gate->canInput(0.25f, true)) return;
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
  IInputGate* gate = Port<IInputGate>();
  if (gate && !gate->canInput(0.25f, true)) return;
  if (ISoundEffects* sfx = Port<ISoundEffects>()) sfx->PlayButtonClickSound();
  if (IScreens* screens = Port<IScreens>()) screens->Close(gameObject());
}

}  // namespace game
