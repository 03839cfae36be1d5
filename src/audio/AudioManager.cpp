#include "audio/AudioManager.h"

#include "platform/PreferenceStore.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "save/PrefKeys.h"

namespace game {

namespace {
platform::PreferenceStore* Prefs(const platform::Component& c) {
  platform::Scene& scene = c.GetScene();
  return scene.HasServices() ? scene.GetServices().prefs : nullptr;
}
}  // namespace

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
  const platform::PreferenceStore* prefs = Prefs(*this);
  const auto& soundKey = save::keys::IsSoundEnabled;
  const auto& musicKey = save::keys::IsMusicEnabled;
  isSoundEnabled = (prefs ? prefs->GetInt(soundKey.name, soundKey.defaultValue) : soundKey.defaultValue) == 0;
  isMusicEnabled = (prefs ? prefs->GetInt(musicKey.name, musicKey.defaultValue) : musicKey.defaultValue) == 0;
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
  if (platform::PreferenceStore* prefs = Prefs(*this)) prefs->SetInt(save::keys::IsSoundEnabled.name, isSoundEnabled ? 1 : 0);
  isSoundEnabled = !isSoundEnabled;
  OnSoundStatusChangedEvent.Raise(isSoundEnabled);
}

void AudioManager::ToggleMusicStatus() {
  if (platform::PreferenceStore* prefs = Prefs(*this)) prefs->SetInt(save::keys::IsMusicEnabled.name, isMusicEnabled ? 1 : 0);
  isMusicEnabled = !isMusicEnabled;
  OnMusicStatusChangedEvent.Raise(isMusicEnabled);
}

}  // namespace game
