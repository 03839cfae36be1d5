#include "economy/AttemptsCounter.h"

#include "platform/PreferenceStore.h"
#include "platform/Services.h"
#include "save/PrefKeys.h"

namespace game {

void AttemptsCounter::Awake() {
  Singleton<AttemptsCounter>::Awake();
  EnsureLoaded();
}

void AttemptsCounter::Start() { EnsureLoaded(); }

int AttemptsCounter::StoredCount() const {
  return GetScene().GetServices().prefs->GetInt(attemptsPref, save::keys::Attempts.defaultValue);
}

void AttemptsCounter::EnsureLoaded() {
  if (loaded_) return;
  loaded_ = true;
  attempts = StoredCount();
}

void AttemptsCounter::AddAttempt() {
  EnsureLoaded();
  ++attempts;
  if (OnAttemptsChanged.HasSubscribers()) OnAttemptsChanged.Raise(attempts);
  GetScene().GetServices().prefs->SetInt(attemptsPref, attempts);
}

int AttemptsCounter::GetCount() const { return loaded_ ? attempts : StoredCount(); }

}  // namespace game
