/*
 * Keeps the two audio switches in step with the preference store and plays effects through a
 * single source. Awake settles the source and OnEnable loads the switches; every play call ends in
 * the two-argument PlaySound, the one place that tests the sound switch. Toggle buttons and the
 * background music learn of changes through the static events.
 */
#include "audio/AudioManager.h"

#include "platform/PreferenceStore.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "save/PrefKeys.h"

namespace game {

void AudioManager::Awake() {
  Singleton<AudioManager>::Awake();
  if (!audioSource) {
    auto* source = gameObject()->GetComponent<platform::AudioSource>();
    audioSource = source ? source : gameObject()->AddComponent<platform::AudioSource>();
  }
}

void AudioManager::OnEnable() {
  if (IsDestroying()) return;  // a second instance on its way out
  initAudioStatus();
}

void AudioManager::initAudioStatus() {
  const platform::PreferenceStore& prefs = *GetScene().GetServices().prefs;
  isSoundEnabled = save::Read(prefs, save::keys::IsSoundEnabled) == 0;
  isMusicEnabled = save::Read(prefs, save::keys::IsMusicEnabled) == 0;
  if (!isSoundEnabled) OnSoundStatusChangedEvent.Raise(false);
  if (!isMusicEnabled) OnMusicStatusChangedEvent.Raise(false);
}

void AudioManager::PlayButtonClickSound() { PlaySound(clickSound, 1.0f); }
void AudioManager::PlayGameOverSound() { PlaySound(gameOverSound, 1.0f); }
void AudioManager::PlaySound(const platform::AudioClip* clip) { PlaySound(clip, 1.0f); }

void AudioManager::PlaySound(const platform::AudioClip* clip, float volume) {
  if (!isSoundEnabled || !clip) return;
  if (platform::AudioSource* source = audioSource.Get()) source->PlayOneShot(*clip, volume);
}

void AudioManager::ToggleSoundStatus() {
  // Written before the field flips, so the old state yields the new marker: on stores 1, and the
  // next load reads 1 == 0 as off.
  save::Write(*GetScene().GetServices().prefs, save::keys::IsSoundEnabled, isSoundEnabled ? 1 : 0);
  isSoundEnabled = !isSoundEnabled;
  // Raised last, so a listener that reads the field already sees the new state.
  OnSoundStatusChangedEvent.Raise(isSoundEnabled);
}

void AudioManager::ToggleMusicStatus() {
  save::Write(*GetScene().GetServices().prefs, save::keys::IsMusicEnabled, isMusicEnabled ? 1 : 0);
  isMusicEnabled = !isMusicEnabled;
  OnMusicStatusChangedEvent.Raise(isMusicEnabled);
}

}  // namespace game
