/*
 * Turns accumulated frame time into a cosine wave of opacity for each dot.
 */
#include "ui/LoadingIndicator.h"

#include <cmath>
#include <numbers>

#include "platform/Scene.h"
#include "platform/ui/Graphic.h"

namespace game {

void LoadingIndicator::Update() {
  time_ += GetScene().GetClock().DeltaTime();
  const size_t n = dots.size();
  for (size_t i = 0; i < n; ++i) {
    // Each dot trails its left neighbour by 1/(n + 1) period: three dots lag 0, 0.25 and 0.5.
    const float phase = time_ / period - static_cast<float>(i) / static_cast<float>(n + 1);
    const float wave = 0.5f + 0.5f * std::cos(2 * std::numbers::pi_v<float> * phase);
    if (dots[i]) dots[i]->SetAlpha(minAlpha + (1 - minAlpha) * wave * wave);
  }
}

}  // namespace game
