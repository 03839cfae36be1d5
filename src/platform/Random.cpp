/*
 * Generates repeatable 64-bit numbers with xoshiro256**, whose four state words SplitMix fills
 * from a single seed. Range and Value draw from Next, so the same calls after the same seed give
 * the same results.
 */
#include "platform/Random.h"

#include <chrono>
#include <random>

namespace platform {

namespace {
std::uint64_t SplitMix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}
std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

Random::Random(std::uint64_t seed) { Seed(seed); }

void Random::Seed(std::uint64_t seed) {
  std::uint64_t x = seed;
  for (auto& v : s_) v = SplitMix(x);
}

std::uint64_t Random::Next() {
  // xoshiro256**
  const std::uint64_t result = Rotl(s_[1] * 5, 7) * 9;
  const std::uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 45);
  return result;
}

// The limit is a multiple of the bound: for 10 it is UINT64_MAX - 5. Draws at or above it are
// repeated, so one call may advance the state more than once.
int Random::Range(int bound) {
  if (bound <= 0) return 0;
  const std::uint64_t b = static_cast<std::uint64_t>(bound);
  // Rejection sampling keeps the distribution exactly uniform.
  const std::uint64_t limit = UINT64_MAX - (UINT64_MAX % b);
  std::uint64_t v;
  do {
    v = Next();
  } while (v >= limit);
  return static_cast<int>(v % b);
}

// The top 24 bits fit a float exactly, so the largest result, (2^24 - 1) / 2^24, stays below 1.
float Random::Value() { return static_cast<float>(Next() >> 40) / static_cast<float>(1ull << 24); }

std::uint64_t Random::SystemSeed() {
  std::random_device rd;
  std::uint64_t a = (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
  return a ^ static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

}  // namespace platform
