// The overlay controller of one play field (it lives on the play field, so each game has its
// own): the ending alert, the rescue offer shown when the alert has ended, and the pause
// button. The alert, rescue and pause screens themselves are fixed screens of the scene,
// reached through StackManager.
#pragma once

#include <string_view>

#include "core/Ports.h"
#include "platform/Event.h"
#include "platform/Singleton.h"

namespace platform {
class GameObject;
}

namespace game {

class Alert;

class GamePlayUI : public platform::Singleton<GamePlayUI>, public IPlayFieldOverlay {
 public:
  GameOverReason currentGameOverReson = GameOverReason::OUT_OF_MOVES;
  // Raised once at the end of each alert fade sequence.
  platform::Event<> OnAlertEnded;

  // Shows the alert window with the reason's text (its background dark) and runs the fade.
  void EnableAlert(GameOverReason reason) override;
  // Shows the alert window with the localized text of `tag` and runs the fade.
  void EnableAlert(std::string_view tag) override;
  void OnPauseButtonPressed();

  // Prepares a rescue offer that opens when the alert ends: saving stops and the mode's
  // saved game is deleted, the reason is kept, ShowRescueScreen waits on OnAlertEnded.
  void ShowRescue(GameOverReason reason) override;
  // Opens the rescue screen once per offer; the backdrops are swapped 0.1 s later.
  void ShowRescueScreen();
  // Hides the alert's background, closes the alert window, shows the rescue's backdrop.
  void ChangeBlackScreens();

  GameOverReason CurrentGameOverReason() const override { return currentGameOverReson; }
  void HideAlertBackground() override;

  void OnDestroy() override;

  // The alert component of StackManager.alertWindow, or nullptr.
  static Alert* AlertOf();
  // The rescue screen's own full-screen backdrop ("BlackBg" below recueScreen), or nullptr.
  static platform::GameObject* RescueBackdrop();

 private:
  platform::Event<>::Id rescueWait_ = 0;
};

}  // namespace game
