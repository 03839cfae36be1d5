// The number of games started over all launches. Every non-tutorial play-field start adds one
// (AddAttempt), announces the new count through OnAttemptsChanged (analytics milestones, ad
// permissions) and stores it under "attempts" at once.
//
// The stored count is read at creation, so an attempt added before this component's first
// frame still counts on top of the stored total, and again at the first frame unless a game
// was counted in between (a count stored after creation, before any frame, then holds).
#pragma once

#include "core/Ports.h"
#include "platform/Event.h"
#include "platform/Singleton.h"

namespace game {

class AttemptsCounter : public platform::Singleton<AttemptsCounter>, public IAttempts {
 public:
  static constexpr const char* attemptsPref = "attempts";

  int attempts = 0;
  static inline platform::Event<int> OnAttemptsChanged;

  void Awake() override;
  void Start() override;

  // attempts + 1; raises OnAttemptsChanged(attempts) if it has subscribers; stores it.
  void AddAttempt() override;
  int GetCount() const override;

 private:
  void EnsureLoaded();
  int StoredCount() const;
  bool loaded_ = false;
  bool added_ = false;
};

}  // namespace game
