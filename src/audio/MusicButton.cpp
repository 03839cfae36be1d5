/*
 * Links a button and its pictures to the music switch: a tap asks AudioManager to flip it, and the
 * pictures follow from the event that comes back.
 */
#include "audio/MusicButton.h"

#include "audio/AudioManager.h"
#include "audio/ToggleLook.h"
#include "platform/ui/Button.h"
#include "core/ButtonPress.h"

namespace game {

void MusicButton::Start() {
  if (btnMusic) btnMusic->onClick.Add([this] { OnButtonPressed(); }, this);
}

void MusicButton::OnEnable() {
  sub_ = AudioManager::OnMusicStatusChangedEvent.Add([this](bool on) { ShowState(on); }, this);
  // The event reports changes only, so the current state is read here; without a manager it shows
  // as on.
  AudioManager* audio = AudioManager::Instance();
  ShowState(audio ? audio->isMusicEnabled : true);
}

void MusicButton::OnDisable() { AudioManager::OnMusicStatusChangedEvent.Remove(sub_); }

void MusicButton::OnButtonPressed() {
  if (!press::GateAndClick()) return;
  if (AudioManager* audio = AudioManager::Instance()) audio->ToggleMusicStatus();
}

void MusicButton::ShowState(bool enabled) {
  ShowToggleState(btnMusicImage, musicOnSprite, musicOffSprite, enabled);
  ShowToggleState(iconImage, iconOnSprite, iconOffSprite, enabled);
}

}  // namespace game
