// Small shared helpers of the game: reading an integer with a default, filling a placeholder
// of a text, shuffling a list in place, and fading a text label's alpha in 40 steps on the persistent routine host.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Random.h"

namespace platform {
class Text;
}

namespace game {

class Extentions {
 public:
  // The value of `s` as a decimal integer (optional sign, surrounding white space allowed),
  // or `defaultResult` when `s` is empty or not such an integer (or out of 32-bit range).
  static int TryParseInt(std::string_view s, int defaultResult);

  // `text` with every `what` replaced by `with`, left to right (unchanged when `what` is empty).
  static std::string ReplaceAll(std::string text, std::string_view what, std::string_view with);

  // Shuffles in place with a new generator seeded from `seeds` (the scene's generator, so a
  // seeded run shuffles alike): while n > 1, draw k in [0, n), decrease n, swap items k and n.
  template <class T>
  static void Shuffle(std::vector<T>& list, platform::Random& seeds);

  // Change the drawn alpha of `text` by +0.025 (or -0.025) 40 times, waiting time/40 scaled
  // seconds after each change. Relative to the current alpha and not clamped. The routine
  // runs on the persistent routine host, so the label's own object may be inactive.
  static void FadeInText(platform::Text* text, float time);
  static void FadeOutText(platform::Text* text, float time);
};

template <class T>
void Extentions::Shuffle(std::vector<T>& list, platform::Random& seeds) {
  platform::Random rng(seeds.NextSeed());
  size_t n = list.size();
  while (n > 1) {
    size_t k = static_cast<size_t>(rng.Range(static_cast<int>(n)));
    --n;
    std::swap(list[k], list[n]);
  }
}

}  // namespace game
