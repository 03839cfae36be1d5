#include "ui/SplashManager.h"

#include <algorithm>

#include "platform/Scene.h"

namespace game {

void SplashManager::Start() { StartRoutine(ShowSplash()); }

platform::Routine SplashManager::ShowSplash() {
  co_await platform::WaitSeconds{kShowSeconds};
  // The fade lasts kFadeSteps * kFadeStepSeconds of game time, following the clock (waits of
  // one step each would round up to whole frames).
  const double start = GetScene().GetClock().Time();
  const float fadeSeconds = kFadeSteps * kFadeStepSeconds;
  const float from = _splashScreen.Get() ? _splashScreen.Get()->alpha : 1.f;
  for (;;) {
    const float done = std::min(static_cast<float>(GetScene().GetClock().Time() - start) / fadeSeconds, 1.f);
    if (platform::CanvasGroup* g = _splashScreen.Get()) g->SetAlpha(from * (1.f - done));
    if (done >= 1.f) break;
    co_await platform::WaitFrame{};
  }
  isSplashShowed = true;
  if (platform::CanvasGroup* g = _splashScreen.Get()) g->gameObject()->SetActive(false);
}

}  // namespace game
