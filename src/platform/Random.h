// Pseudo-random numbers: uniform integers below a bound, from a seed given on the command line
// (--seed) so that runs repeat, or from the system. Child generators take their seeds from
// their parent, so a seeded run stays repeatable however many generators the game creates.
#pragma once

#include <cstdint>

namespace platform {

class Random {
 public:
  explicit Random(std::uint64_t seed = SystemSeed());
  void Seed(std::uint64_t seed);

  // Uniform in [0, bound); 0 when bound <= 0.
  int Range(int bound);
  // Uniform in [lo, hi); lo when hi <= lo.
  int Range(int lo, int hi) { return hi <= lo ? lo : lo + Range(hi - lo); }
  // Uniform in [0, 1).
  float Value();
  std::uint64_t Next();
  // A seed for a new generator (the "default seed" of a fresh generator).
  std::uint64_t NextSeed() { return Next(); }

  static std::uint64_t SystemSeed();

 private:
  std::uint64_t s_[4];
};

}  // namespace platform
