// The saved form of one bomb: its cell and its counter.
#pragma once

#include <cstdint>

namespace game {

struct PlacedBomb {
  std::int32_t rowID = 0;
  std::int32_t columnID = 0;
  std::int32_t bombCounter = 0;

  PlacedBomb() = default;
  PlacedBomb(std::int32_t row, std::int32_t column, std::int32_t counter) : rowID(row), columnID(column), bombCounter(counter) {}
  bool operator==(const PlacedBomb&) const = default;
};

}  // namespace game
