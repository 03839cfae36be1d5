// The score of one game and its displays: the score label counts up over ten frames after
// every change, and the best-score label shows the mode's stored best. Created with every
// play field, so a game starts at 0 (or at the restored score of a saved game).
#pragma once

#include <string>

#include "platform/Routine.h"
#include "platform/Singleton.h"

namespace platform {
class Text;
}

namespace game {

class ScoreManager : public platform::Singleton<ScoreManager> {
 public:
  platform::Text* txtScore = nullptr;
  platform::GameObject* scoreAnimator = nullptr;  // decoration shown while the score counts up
  platform::Text* txtBestScore = nullptr;
  int Score = 0;

  void Start() override;
  // A count-up cut short (the play field hidden) leaves the score itself on the label.
  void OnDisable() override;
  // Score grows at once; the display always counts up from the old to the new value.
  void AddScore(int scoreToAdd, bool doAnimate);
  int GetScore() const { return Score; }
  // The count-up: nine steps of (current - last) / 10, one per frame, then the final value;
  // the decoration hides 1 s later.
  platform::Routine SetScore(int lastScore, int currentScore);

 private:
  bool countUpBegun_ = false;
};

}  // namespace game
