/*
 * Opens help screens over a play field and notes in the preferences that they were seen. StartHelp
 * handles a mode's pop-up and pauses the TIMED countdown, with HoldCountdown repeating that pause;
 * ShowBasicHelp opens the hand, and StopHelp removes it together with the component. GamePlay is
 * looked up on the component's own game object, so it has to be added there.
 */
#include "core/InGameHelp.h"

#include <string>

#include "core/GamePlay.h"
#include "core/Ports.h"
#include "core/Timer.h"
#include "platform/PreferenceStore.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "save/PrefKeys.h"

namespace game {

const char* InGameHelp::ModeHelpScreen(GameMode mode) {
  switch (mode) {
    case GameMode::TIMED: return "Help-TimeMode";
    case GameMode::BLAST: return "Help-Bomb-Mode";
    case GameMode::ADVANCE: return "Help-Advance-Mode";
    case GameMode::ROTATE: return "Help-Rotate-Mode";
    case GameMode::CLASSIC:
    case GameMode::TUTORIAL: break;
  }
  return "";
}

void InGameHelp::StartHelp() {
  const GameMode mode = CurrentMode();
  const std::string screen = ModeHelpScreen(mode);
  // CLASSIC and TUTORIAL end here, before a timer is paused or a preference written.
  if (screen.empty()) return;
  GamePlay* gp = gameObject()->GetComponent<GamePlay>();
  Timer* timer = gp && mode == GameMode::TIMED ? gp->timeSlider : nullptr;
  // Read before the pause, so that a failed pop-up resumes only a countdown this call stopped.
  const bool wasRunning = timer && timer->IsRunning();
  if (timer) timer->PauseTimer();
  IScreens* screens = Port<IScreens>();
  platform::GameObject* popup = screens ? screens->SpawnUIScreen(screen) : nullptr;
  modePopup_ = platform::Ref<platform::GameObject>(popup);
  if (timer) {
    // Nothing would resume a countdown whose pop-up could not be shown.
    if (popup) Invoke("HoldCountdown", 0.f, &InGameHelp::HoldCountdown);
    else if (wasRunning) timer->ResumeTimer();
  }
  // The key is per mode: once it is nonzero, GamePlay::CheckForHelp goes to the basic help
  // instead.
  GetScene().GetServices().prefs->SetInt(save::keys::IsHelpShown.With(ModeName(mode)), 1);
}

void InGameHelp::HoldCountdown() {
  platform::GameObject* popup = modePopup_.Get();
  if (!popup || !popup->ActiveInHierarchy()) return;  // already closed: the close resumed it
  if (GamePlay* gp = gameObject()->GetComponent<GamePlay>(); gp && gp->timeSlider) gp->timeSlider->PauseTimer();
}

bool InGameHelp::ShowBasicHelp() {
  IScreens* screens = Port<IScreens>();
  platform::GameObject* help = screens ? screens->SpawnUIScreen("Help-Classic") : nullptr;
  helpObject = platform::Ref<platform::GameObject>(help);
  if (!help) return false;
  help->SetParent(gameObject(), false);  // last child of the play field: drawn on top
  help->localScale = {1, 1};
  help->SetAnchoredPosition({0, 0});
  help->depth = 0;
  help->SetActive(true);
  GetScene().MarkDirty();
  return true;
}

void InGameHelp::StopHelp() {
  // The preference is written only when a hand is really removed; without one, the basic help can
  // still be offered later.
  if (platform::GameObject* help = helpObject.Get();
      help && !help->IsDestroying() && help->Name().find("Help-Classic") != std::string::npos) {
    GetScene().Destroy(help);
    helpObject.Reset();
    save::Write(*GetScene().GetServices().prefs, save::keys::IsBasicHelpShown, 1);
  }
  GetScene().Destroy(this);
}

}  // namespace game
