// A saved running game as read back from the preference store: board rows as text, the
// shape-list string, counters, bombs and remaining time. Held by the board generator for the
// life of the play field; absent when the mode has no (usable) saved game.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "save/GameMode.h"
#include "save/PlacedBomb.h"

namespace game {

struct PreviousSessionData {
  GameMode currentMode = GameMode::CLASSIC;
  std::vector<std::string> blockGridInfo;  // one "id,id,..." text per row
  std::string shapeInfo;                   // "12,-1,7"
  std::int32_t score = 0;
  std::int32_t totalRescueDone = 0;
  std::int32_t totalFreeRescueDone = 0;
  std::vector<PlacedBomb> placedBombInfo;
  std::int32_t remainingTime = 60;
  std::int32_t movesCount = 0;

  bool operator==(const PreviousSessionData&) const = default;
};

}  // namespace game
