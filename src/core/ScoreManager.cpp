#include "core/ScoreManager.h"

#include <algorithm>
#include <cstdlib>

#include "save/GameMode.h"
#include "core/Ports.h"
#include "platform/PreferenceStore.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "platform/ui/Graphic.h"
#include "save/Count.h"
#include "save/PrefKeys.h"

namespace game {

std::string ScoreManager::FormatScore(int value) {
  std::string digits = std::to_string(std::llabs(static_cast<long long>(value)));
  std::string sep = ",";
  if (ITexts* t = Port<ITexts>()) sep = t->NumberGroupSeparator();
  std::string out;
  out.reserve(digits.size() + digits.size() / 3 * sep.size() + 1);
  if (value < 0) out.push_back('-');
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += sep;
    out.push_back(digits[i]);
  }
  return out;
}

void ScoreManager::Start() {
  if (txtScore) txtScore->SetText(std::to_string(Score));
  if (txtBestScore) {
    const int best = GetScene().GetServices().prefs->GetInt(save::keys::BestScore.With(ModeName(CurrentMode())), Score);
    txtBestScore->SetText(std::to_string(best));
  }
}

void ScoreManager::OnDisable() {
  if (gameObject()->IsDestroying()) return;  // the labels go with it
  if (txtScore) txtScore->SetText(FormatScore(Score));
  if (scoreAnimator) scoreAnimator->SetActive(false);
}

void ScoreManager::AddScore(int scoreToAdd, bool /*doAnimate*/) {
  const int last = Score;
  Score = save::SaturatingAdd(Score, scoreToAdd);
  StartRoutine(SetScore(last, Score));
}

platform::Routine ScoreManager::SetScore(int lastScore, int currentScore) {
  const int step = (currentScore - lastScore) / 10;
  if (scoreAnimator) scoreAnimator->SetActive(true);
  for (int i = 0; i < 9; ++i) {
    lastScore += step;
    if (txtScore) txtScore->SetText(FormatScore(lastScore));
    co_await platform::WaitEndOfFrame{};
  }
  // The score itself: a later move may have counted more while this count-up ran.
  if (txtScore) txtScore->SetText(FormatScore(std::max(currentScore, Score)));
  co_await platform::WaitSeconds{1.f};
  if (scoreAnimator) scoreAnimator->SetActive(false);
}

}  // namespace game
