// The running game as it is about to be saved: the writing twin of PreviousSessionData. The
// play field fills it (ISavedGameSource); GameProgressManager turns it into the saved-game
// document, so the save layer needs to know nothing of the board's objects.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "save/GameMode.h"
#include "save/PlacedBomb.h"

namespace game {

struct SavedGameSnapshot {
  GameMode mode = GameMode::CLASSIC;
  bool hasBoard = false;  // false: the document's BlockData stays empty
  int rows = 0;
  int columns = 0;
  std::vector<int> blockIds;  // row-major, rows x columns; -1 for an empty cell
  std::string shapeInfo;      // "12,-1,7"
  std::int32_t score = 0;
  std::int32_t totalRescueDone = 0;
  std::int32_t totalFreeRescueDone = 0;
  std::vector<PlacedBomb> placedBombs;  // written in BLAST only
  std::int32_t remainingTime = 0;       // whole seconds, written in TIMED only
  std::int32_t movesCount = 0;
};

// Implemented by the play-field controller; GameProgressManager asks the one on its own
// object (or, failing that, the first in the scene) whenever it writes the document.
class ISavedGameSource {
 public:
  virtual ~ISavedGameSource() = default;
  // Overwrites every field of `out` (its vectors keep their capacity).
  virtual void FillSnapshot(SavedGameSnapshot& out) = 0;
  // The countdown's maximum: the largest remaining time a saved document may hold.
  virtual int MaxRemainingTime() const = 0;
};

}  // namespace game
