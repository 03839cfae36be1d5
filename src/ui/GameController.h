// The process-wide game controller: holds the current play mode (CLASSIC at start; shared
// with the core as game::CurrentMode) and the screen's aspect ratio, answers whether the
// network is reachable, and quits the app.
#pragma once

#include "save/GameMode.h"
#include "platform/Event.h"
#include "platform/Math.h"
#include "platform/Singleton.h"

namespace game {

class GameController : public platform::Singleton<GameController> {
 public:
  // The current mode (the same value as game::CurrentMode()).
  static GameMode gameMode() { return CurrentMode(); }
  static void SetGameMode(GameMode m) { SetCurrentMode(m); }
  // Screen height / width in pixels; 1.775 until the controller is created, then measured.
  static inline float screenAspect = 1.775f;
  // Height / width of a screen size; 0 for a size without width.
  static float AspectOf(platform::Vec2 size) { return size.x > 0 ? size.y / size.x : 0.f; }
  platform::Ref<platform::GameObject> UICanvas;

  void Awake() override;
  void OnDestroy() override;
  bool isInternetAvailable() const;
  void QuitGame();
  void QuitGameWithDelay();

 private:
  platform::Event<platform::Vec2>::Id resized_ = 0;
};

}  // namespace game
