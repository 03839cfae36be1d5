/*
 * Measures the screen's aspect, keeps it current for the layout components that read it, and
 * forwards network and quit requests to the platform services.
 */
#include "ui/GameController.h"

#include "platform/Engine.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "platform/services/DeviceServices.h"

namespace game {

void GameController::Awake() {
  Singleton<GameController>::Awake();
  // A 1080 x 1920 screen gives about 1.78; a size without width gives 0 and leaves the previous
  // value in place.
  if (float a = AspectOf(GetScene().ScreenSize()); a > 0) screenAspect = a;
  // A desktop window can change its shape; the aspect follows it.
  resized_ = GetScene().OnScreenSizeChanged.Add([](platform::Vec2 size) {
    if (float a = AspectOf(size); a > 0) screenAspect = a;
  }, this);
}

void GameController::OnDestroy() { GetScene().OnScreenSizeChanged.Remove(resized_); }

bool GameController::isInternetAvailable() const {
  return GetScene().GetServices().network->IsReachable();
}

// The app quits half a second after the request, not within this call.
void GameController::QuitGame() { Invoke("QuitGameWithDelay", 0.5f, &GameController::QuitGameWithDelay); }

void GameController::QuitGameWithDelay() {
  GetScene().GetServices().app->QuitApplication();
}

}  // namespace game
