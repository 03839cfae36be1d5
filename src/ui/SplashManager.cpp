#include "ui/SplashManager.h"

namespace game {

void SplashManager::Start() { StartRoutine(ShowSplash()); }

platform::Routine SplashManager::ShowSplash() {
  co_await platform::WaitSeconds{kShowSeconds};
  for (int i = 0; i < kFadeSteps; ++i) {
    if (platform::CanvasGroup* g = _splashScreen.Get()) g->SetAlpha(g->alpha - 1.f / kFadeSteps);
    co_await platform::WaitSeconds{kFadeStepSeconds};
  }
  isSplashShowed = true;
  if (platform::CanvasGroup* g = _splashScreen.Get()) g->gameObject()->SetActive(false);
}

}  // namespace game
