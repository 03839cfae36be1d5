// Counts the game keeps between launches or in a saved game and adds to (coins, games
// started, shapes placed, moves, rescues, the score). Each is held within a range that leaves
// room to grow below the 32-bit limit, and every sum on it saturates at the range's ends, so
// no stored value can make the next addition overflow and what is written is always read back.
#pragma once

#include <algorithm>
#include <cstdint>

namespace save {

// The largest value of a count (about 147 million below the 32-bit limit).
inline constexpr std::int32_t kMaxCount = 2'000'000'000;

// `v` within [lo, hi].
constexpr std::int32_t Bounded(std::int64_t v, std::int32_t lo = 0, std::int32_t hi = kMaxCount) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, lo, hi));
}

// a + b within [lo, hi], for any operands.
constexpr std::int32_t SaturatingAdd(std::int32_t a, std::int32_t b, std::int32_t lo = 0, std::int32_t hi = kMaxCount) {
  return Bounded(static_cast<std::int64_t>(a) + b, lo, hi);
}

}  // namespace save
