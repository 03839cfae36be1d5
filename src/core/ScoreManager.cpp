#include "core/ScoreManager.h"

#include <algorithm>
#include <cstdlib>

#include "save/GameMode.h"
#include "core/NumberText.h"
#include "core/Ports.h"
#include "platform/PreferenceStore.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "platform/ui/Graphic.h"
#include "save/Count.h"
#include "save/PrefKeys.h"

namespace game {

void ScoreManager::Start() {
  // A count-up begun before this first tick (a restored score) owns the label.
  if (txtScore && !countUpBegun_) txtScore->SetText(FormatNumber(Score));
  if (txtBestScore) {
    const int best = GetScene().GetServices().prefs->GetInt(save::keys::BestScore.With(ModeName(CurrentMode())), Score);
    txtBestScore->SetText(FormatNumber(best));
  }
}

void ScoreManager::OnDisable() {
  if (gameObject()->IsDestroying()) return;  // the labels go with it
  if (txtScore) txtScore->SetText(FormatNumber(Score));
  if (scoreAnimator) scoreAnimator->SetActive(false);
}

void ScoreManager::AddScore(int scoreToAdd, bool /*doAnimate*/) {
  const int last = Score;
  Score = save::SaturatingAdd(Score, scoreToAdd);
  StartRoutine(SetScore(last, Score));
}

platform::Routine ScoreManager::SetScore(int lastScore, int currentScore) {
  countUpBegun_ = true;
  const int step = (currentScore - lastScore) / 10;
  if (scoreAnimator) scoreAnimator->SetActive(true);
  for (int i = 0; i < 9; ++i) {
    lastScore += step;
    if (txtScore) txtScore->SetText(FormatNumber(lastScore));
    co_await platform::WaitEndOfFrame{};
  }
  // The score itself: a later move may have counted more while this count-up ran.
  if (txtScore) txtScore->SetText(FormatNumber(std::max(currentScore, Score)));
  co_await platform::WaitSeconds{1.f};
  if (scoreAnimator) scoreAnimator->SetActive(false);
}

}  // namespace game
