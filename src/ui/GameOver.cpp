/*
 * Turns a finished game's score into the stored best, the card's texts and the coin reward, then
 * leads on to the main menu or a new game. SetLevelScore does the first part in one pass and lays
 * out the card once its parts are shown or hidden; CountUp only animates the number afterwards.
 * Both buttons ask for an interstitial and take down the play field before going on.
 */
#include "ui/GameOver.h"

#include <string>

#include "core/NumberText.h"
#include "economy/CurrencyManager.h"
#include "economy/PercentRecordController.h"
#include "localization/LocalizationExtention.h"
#include "platform/GameObject.h"
#include "platform/PreferenceStore.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Particles.h"
#include "save/PrefKeys.h"
#include "core/ButtonPress.h"
#include "ui/ExtentionMethods.h"
#include "ui/GameController.h"
#include "ui/StackManager.h"

namespace game {

void GameOver::SetLevelScore(int score, int coinReward) {
  const std::string key = save::keys::BestScore.With(ModeName(GameController::gameMode()));
  platform::PreferenceStore& prefs = *GetScene().GetServices().prefs;
  const bool hadBest = prefs.HasKey(key);
  // With nothing stored the score stands in as the best, so a first result is always saved.
  int best = prefs.GetInt(key, score);
  // Decided before the store is written. A tie at 500 is saved again but is no new best, and
  // neither is a first game that scored 0.
  newBest_ = score > 0 && (!hadBest || score > best);
  if (score >= best) {
    prefs.SetInt(key, score);
    best = score;
  }
  LocalizationExtention::SetText(txtScore, FormatNumber(score));
  LocalizationExtention::SetText(txtBestScore, FormatNumber(best));

  if (txtPercent) {
    if (GameController::gameMode() == GameMode::CLASSIC) {
      txtPercent->gameObject()->SetActive(true);
      // The text is set from its tag on every call, because the replacement below uses up the "x"
      // placeholder. Every "x" in it is replaced, so a translation can't use that letter
      // otherwise.
      LocalizationExtention::SetLocalizedTextForTag(txtPercent, "txt-percent");
      PercentRecordController* table = PercentRecordController::Instance();
      const float percent = table ? table->GetPercent(score) : 100.f;
      LocalizationExtention::SetText(
          txtPercent, LocalizationExtention::ReplaceAll(txtPercent->GetText(), "x", PercentRecordController::FormatFloat(percent)));
    } else {
      txtPercent->gameObject()->SetActive(false);
    }
  }

  if (newBestBadge) newBestBadge->SetActive(newBest_);
  if (celebration) {
    // Stopped first, so a run left from an earlier call does not play on without a new best.
    celebration->Stop();
    if (newBest_) celebration->Play();
  }

  LayOutCard();
  // Without the count-up the full score set above simply stays.
  if (gameObject()->ActiveInHierarchy() && score > 0) {
    if (countUp_) StopRoutine(countUp_);
    countUp_ = StartRoutine(CountUp(score));
  }
  // Each call pays the reward, so a second call for the same game would pay it again.
  if (CurrencyManager* coins = CurrencyManager::Instance()) coins->AddCoinBalance(coinReward);
}

platform::Routine GameOver::CountUp(int score) {
  co_await platform::WaitFrame{};
  const double start = GetScene().GetClock().Time();
  for (;;) {
    const float t = static_cast<float>(GetScene().GetClock().Time() - start) / kCountUpSeconds;
    if (t >= 1.f) break;
    // Fast at first, then slowing: at half time the factor is 1 - 0.125 = 0.875, so a score of 800
    // shows 700.
    const float eased = 1.f - (1.f - t) * (1.f - t) * (1.f - t);
    LocalizationExtention::SetText(txtScore, FormatNumber(static_cast<int>(static_cast<float>(score) * eased)));
    co_await platform::WaitFrame{};
  }
  // The loop ends before t reaches 1, so the exact score is written here.
  LocalizationExtention::SetText(txtScore, FormatNumber(score));
}

void GameOver::LayOutCard() {
  if (!cardWindow || cardRows.empty()) return;
  float y = 0;
  for (const CardRow& r : cardRows) {
    if (!r.row || !r.row->ActiveSelf()) continue;
    // Rows are stacked downwards, hence the negative y. Heights 40 and 60 with 10 and 20 above
    // them land at -10 and -70, and add 130 to the card's fixed height.
    y += r.spaceAbove;
    r.row->SetAnchoredPosition({r.row->AnchoredPosition().x, -y});
    y += r.row->SizeDelta().y;
  }
  cardWindow->SetSizeDelta({cardWindow->SizeDelta().x, cardFixedHeight + y});
  GetScene().MarkDirty();
}

void GameOver::OnHomeButtonPressed() {
  if (!press::GateAndClick()) return;
  if (IAds* ads = Port<IAds>()) ads->ShowInterstitial(nullptr);
  StackManager* stack = StackManager::Instance();
  if (stack) {
    stack->DeactivateGamePlay();
    ExtentionMethods::Activate(stack->mainMenu.Get());
  }
  ExtentionMethods::Deactivate(gameObject());
  if (IRatePrompt* rate = Port<IRatePrompt>()) rate->ShowRateScreen();
}

void GameOver::OnReplayButtonPressed() {
  if (!press::GateAndClick()) return;
  StartRoutine(ResetGame());
}

platform::Routine GameOver::ResetGame() {
  if (IAds* ads = Port<IAds>()) ads->ShowInterstitial(nullptr);
  if (StackManager* stack = StackManager::Instance()) stack->DeactivateGamePlay();
  co_await platform::WaitSeconds{0.1f};
  // Fetched again, as the pointer from before the wait may no longer hold.
  if (StackManager* stack = StackManager::Instance()) stack->ActivateGamePlay();
  // Closed last, because the routine runs on this component and hiding it earlier could stop it
  // before the new game starts.
  ExtentionMethods::Deactivate(gameObject());
}

}  // namespace game
