// The game-over screen: the final score, the best score of the mode (kept in the preference
// store under "BestScore_" + mode name; a score at least as high replaces it) and, in
// classic mode, the share of players the score places the player among. Home leaves the
// finished game for the main menu; replay starts a new game of the same mode.
#pragma once

#include "core/Ports.h"
#include "platform/Component.h"
#include "platform/Routine.h"

#include <vector>

namespace platform {
class Text;
class ParticleBurst;
class GameObject;
}  // namespace platform

namespace game {

class GameOver : public platform::Component, public IGameOverScreen {
 public:
  // Layout data.
  platform::Text* txtScore = nullptr;
  platform::Text* txtBestScore = nullptr;
  platform::Text* txtPercent = nullptr;
  // Optional celebration of a new best score: a badge shown only then, and a burst.
  platform::GameObject* newBestBadge = nullptr;
  platform::ParticleBurst* celebration = nullptr;
  // Optional card layout: the rows of the card from the top, each with the space above it;
  // a hidden row (the ribbon without a new best, the percent line outside classic) takes no
  // room, and the window's height follows what is shown, so the card never has a gap.
  struct CardRow {
    platform::GameObject* row = nullptr;  // anchored at the top of the card's body
    float spaceAbove = 0;
  };
  std::vector<CardRow> cardRows;
  platform::GameObject* cardWindow = nullptr;
  float cardFixedHeight = 0;  // everything but the rows: title, margins, the buttons' block

  void SetLevelScore(int score, int coinReward) override;
  void OnHomeButtonPressed();
  void OnReplayButtonPressed();
  platform::Routine ResetGame();

  // Whether the last SetLevelScore beat the stored best score (or set the first one above 0).
  bool IsNewBest() const override { return newBest_; }
  // Stacks the shown rows and fits the window to them.
  void LayOutCard();
  // The final score counts up on its label from the next frame (the label holds the final
  // score meanwhile, and again at the end).
  static constexpr float kCountUpSeconds = 0.8f;
  platform::Routine CountUp(int score);

 private:
  bool newBest_ = false;
  platform::RoutineId countUp_ = 0;
};

}  // namespace game
