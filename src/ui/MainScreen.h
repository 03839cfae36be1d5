// The main menu's mode buttons. Each chooses a mode: the mode that is already current shows
// the existing play field again (a game left through the pause screen's home button goes
// on), another mode replaces the play field with a new one 0.1 s later. When the screen is
// created it shows the offered modes' buttons (GameInfo) and checks whether the tutorial is
// due. The buttons are objects below it named "btn-classic", "btn-timed", "btn-blast",
// "btn-other-figures" and "btn-rotate-figures".
#pragma once

#include <string_view>

#include "save/GameMode.h"
#include "platform/Ref.h"
#include "platform/Routine.h"
#include "platform/Component.h"

namespace game {

// The tutorial's own play field.
inline constexpr const char* kTutorialPlayField = "Prefabs/UIScreens/TutorialGamePlay";

class MainScreen : public platform::Component {
 public:
  // Layout data: the theme-button hint animation on this screen (enabled on the first
  // attempt until it has been shown once); empty until the themes bring it.
  platform::Ref<platform::Component> themeButtonHint;

  void Awake() override;
  void OnEnable() override;

  void OnClassicButtonPressed();
  void OnTimedButtonPressed();
  void OnBlastButtonPressed();
  void OnAdvanceButtonPressed();
  void OnRotateButtonPressed();
  void OnCloseButtonPressed();

  // Shows or hides each mode button by GameInfo.gameModesInfo, in list order.
  void SetUpModeSelection();
  // Starts the tutorial when it has never been started ("IsTutorCompleted" is 0).
  void CheckTutor();
  // The tutorial's entry point: marks it started, switches to the tutorial mode and creates
  // the tutorial play field (kTutorialPlayField) over the menu.
  void StartTutorial();
  // Replaces the play field: destroys the old one, waits 0.1 s, builds one for the current
  // mode and closes the main menu.
  platform::Routine RestartGamePlay();

  // The name of a mode's button child ("" for TUTORIAL).
  static std::string_view ButtonNameOf(GameMode mode);

 private:
  void OnModeButton(GameMode mode, bool closeSelf);
};

}  // namespace game
