#include "audio/BackgroundMusic.h"

#include "audio/AudioManager.h"
#include "audio/SoundLibrary.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "platform/audio/AudioDevice.h"

namespace game {

void BackgroundMusic::Awake() {
  Singleton<BackgroundMusic>::Awake();
  auto* source = gameObject()->GetComponent<platform::AudioSource>();
  CurrentAudioSource = source ? source : gameObject()->AddComponent<platform::AudioSource>();
}

void BackgroundMusic::Start() {
  // The library's effects and music loop are made on worker threads from the next frame on
  // (after the first frame is shown), well before the music starts a second later. A silent
  // device (none could be opened, or the recording one of tests and automation) never reads
  // their samples: for it they are not made at all.
  const platform::AudioDevice* device = GetScene().GetServices().audio;
  const bool heard = device && !device->IsSilent();
  if (heard) Invoke("PrepareSounds", 0.0f, [] { SoundLibrary::Get().PrepareEffects(); });
  if (heard && BGMusicMain == SoundLibrary::Get().MusicClip())
    Invoke("PrepareBGMusic", 0.0f, [] { SoundLibrary::Get().PrepareMusic(); });
  Invoke("StartBGMusic", 1.0f, &BackgroundMusic::StartBGMusic);
}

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
