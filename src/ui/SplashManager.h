// The splash cover: at launch an opacity group over everything, on top of the main menu. When
// the manager starts it waits 3.5 s, fades the group out over fifteen steps of
// 0.016 s of game time (following the clock, so about a quarter second), then marks the splash as shown and hides the splash object. It runs
// once per launch; nothing shows the splash again.
#pragma once

#include "platform/Ref.h"
#include "platform/Routine.h"
#include "platform/Singleton.h"
#include "platform/ui/Canvas.h"

namespace game {

class SplashManager : public platform::Singleton<SplashManager> {
 public:
  static constexpr float kShowSeconds = 3.5f;
  static constexpr int kFadeSteps = 15;
  static constexpr float kFadeStepSeconds = 0.016f;

  // Layout data: the group that covers the screen at launch (its object is hidden at the end).
  platform::Ref<platform::CanvasGroup> _splashScreen;
  bool isSplashShowed = false;

  void Start() override;
  platform::Routine ShowSplash();
};

}  // namespace game
