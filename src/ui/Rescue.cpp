/*
 * Each button handler asks the input gate first, then reports the outcome to the current play
 * field and closes the screen through HideAndClose(). A video rescue reports only later, from the
 * ad's callback, and a coin payment that fails leaves the screen open.
 */
#include "ui/Rescue.h"

#include "core/ButtonPress.h"
#include "core/PlayField.h"
#include "core/Ports.h"
#include "platform/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

namespace game {

void Rescue::OnEnable() {
  IPlayFieldOverlay* overlay = Port<IPlayFieldOverlay>();
  // Without an overlay port the reason falls back to OUT_OF_MOVES; a value outside 0 to 2 leaves
  // the label's text as it was.
  const int reason = static_cast<int>(overlay ? overlay->CurrentGameOverReason() : GameOverReason::OUT_OF_MOVES);
  if (txtRescueReason && reason >= 0 && reason <= 2)
    txtRescueReason->SetText(LocalizedTextOf(ReasonTag(static_cast<GameOverReason>(reason))));
  if (btnWatchVideo)
    if (auto* group = btnWatchVideo->gameObject()->GetComponent<platform::CanvasGroup>()) group->SetAlpha(1.f);
}

void Rescue::HideAndClose() {
  if (BlackBg) BlackBg->SetActive(false);
  if (IScreens* screens = Port<IScreens>()) {
    platform::GameObject* screen = screens->GetScreen(IScreens::Screen::Rescue);
    // Falls back to this component's own object when no rescue screen is registered.
    screens->Close(screen ? screen : gameObject());
  }
}

void Rescue::OnRescueUsingWatchVideo() {
  if (!press::Gate()) return;
  if (IAds* ads = Port<IAds>()) {
    // The callback can run after this component is gone, so it holds a Ref and checks it instead
    // of capturing `this`.
    platform::Ref<Rescue> self(this);
    ads->ShowRewarded([self] {
      if (Rescue* r = self.Get()) r->OnRewardedFinished();
    });
  }
}

void Rescue::OnRewardedFinished() {
  platform::Log::Info("on reward rescue finished");
  PlayField::Current().OnRescueDone(true);
  HideAndClose();
}

void Rescue::OnRescueUsingCoins() {
  if (!press::Gate()) return;
  ICoins* coins = Port<ICoins>();
  if (coins && coins->deductBalance(kCoinPrice)) {
    PlayField::Current().OnRescueDone(false);
    HideAndClose();
    return;
  }
  // Reached with no coin port or a refused deduction; the shop is opened for the same 200 coins.
  OpenShopFor(kCoinPrice);
}

void Rescue::OnCloseButtonPressed() {
  if (!press::Gate()) return;
  if (ISoundEffects* sound = Port<ISoundEffects>()) sound->PlayButtonClickSound();
  PlayField::Current().OnGameOver();
  HideAndClose();
}

}  // namespace game
