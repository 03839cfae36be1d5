/*
 * Links a button and its pictures to the sound switch; a tap never redraws directly but goes
 * through AudioManager, whose event calls ShowState.
 */
#include "audio/SoundButton.h"

#include "audio/AudioManager.h"
#include "audio/ToggleLook.h"
#include "platform/ui/Button.h"
#include "core/ButtonPress.h"

namespace game {

void SoundButton::Start() {
  if (btnSound) btnSound->onClick.Add([this] { OnButtonPressed(); }, this);
}

void SoundButton::OnEnable() {
  sub_ = AudioManager::OnSoundStatusChangedEvent.Add([this](bool on) { ShowState(on); }, this);
  AudioManager* audio = AudioManager::Instance();
  ShowState(audio ? audio->isSoundEnabled : true);
}

// OnEnable subscribes anew each time, so the old subscription must go, or one change would run
// ShowState twice after re-enabling.
void SoundButton::OnDisable() { AudioManager::OnSoundStatusChangedEvent.Remove(sub_); }

void SoundButton::OnButtonPressed() {
  if (!press::GateAndClick()) return;
  if (AudioManager* audio = AudioManager::Instance()) audio->ToggleSoundStatus();
}

void SoundButton::ShowState(bool enabled) {
  ShowToggleState(btnSoundImage, soundOnSprite, soundOffSprite, enabled);
  ShowToggleState(iconImage, iconOnSprite, iconOffSprite, enabled);
}

}  // namespace game
