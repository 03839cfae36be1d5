#include "audio/BackgroundMusic.h"

#include "audio/AudioManager.h"

namespace game {

void BackgroundMusic::Awake() {
  Singleton<BackgroundMusic>::Awake();
  auto* source = gameObject()->GetComponent<platform::AudioSource>();
  CurrentAudioSource = source ? source : gameObject()->AddComponent<platform::AudioSource>();
}

void BackgroundMusic::Start() { Invoke("StartBGMusic", 1.0f, &BackgroundMusic::StartBGMusic); }

void BackgroundMusic::OnEnable() {
  AudioManager::OnMusicStatusChangedEvent.Add([this](bool enabled) { OnMusicStatusChanged(enabled); }, this);
}

void BackgroundMusic::OnDisable() { AudioManager::OnMusicStatusChangedEvent.RemoveOwner(this); }

void BackgroundMusic::OnMusicStatusChanged(bool enabled) {
  if (enabled) {
    ResumeBGMusic();
  } else {
    PauseBGMusic();
  }
}

void BackgroundMusic::StartBGMusic() {
  AudioManager* audio = AudioManager::Instance();
  platform::AudioSource* source = CurrentAudioSource.Get();
  if (!audio || !audio->isMusicEnabled || !source || source->IsPlaying()) return;
  source->clip = BGMusicMain;
  source->loop = true;
  source->Play();
}

void BackgroundMusic::PauseBGMusic() {
  platform::AudioSource* source = CurrentAudioSource.Get();
  if (source && source->IsPlaying()) source->Pause();
}

void BackgroundMusic::ResumeBGMusic() {
  platform::AudioSource* source = CurrentAudioSource.Get();
  if (!source || source->IsPlaying()) return;
  if (source->IsPaused()) {
    source->UnPause();
    return;
  }
  if (!source->clip) {
    source->clip = BGMusicMain;
    source->loop = true;
  }
  source->Play();
}

}  // namespace game
