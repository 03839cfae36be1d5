#include "economy/AttemptsCounter.h"

#include "platform/PreferenceStore.h"
#include "platform/Services.h"
#include "save/Count.h"
#include "save/PrefKeys.h"

namespace game {

void AttemptsCounter::Awake() {
  Singleton<AttemptsCounter>::Awake();
  EnsureLoaded();
}

// The stored count as it stands at the first frame (a value written between the scene's
// creation and its first frame counts), unless a game has been counted already.
void AttemptsCounter::Start() {
  if (!added_) {
    loaded_ = true;
    attempts = StoredCount();
  }
}

int AttemptsCounter::StoredCount() const {
  return save::Bounded(GetScene().GetServices().prefs->GetInt(attemptsPref, save::keys::Attempts.defaultValue));
}

void AttemptsCounter::EnsureLoaded() {
  if (loaded_) return;
  loaded_ = true;
  attempts = StoredCount();
}

void AttemptsCounter::AddAttempt() {
  EnsureLoaded();
  added_ = true;
  attempts = save::SaturatingAdd(attempts, 1);
  if (OnAttemptsChanged.HasSubscribers()) OnAttemptsChanged.Raise(attempts);
  GetScene().GetServices().prefs->SetInt(attemptsPref, attempts);
}

int AttemptsCounter::GetCount() const { return loaded_ ? attempts : StoredCount(); }

}  // namespace game
