// The background music: loops BGMusicMain on the audio source of its own object, starting one
// second after the scene starts when music is on, and follows the music switch while enabled
// (off pauses, on resumes from the same point).
#pragma once

#include "platform/Ref.h"
#include "platform/Singleton.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"

namespace game {

class BackgroundMusic : public platform::Singleton<BackgroundMusic> {
 public:
  const platform::AudioClip* BGMusicMain = nullptr;     // layout data
  platform::Ref<platform::AudioSource> CurrentAudioSource;  // the source on this object

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

  // With music on and the source idle: loops BGMusicMain from its start.
  void StartBGMusic();
  // Pauses the source if it is playing.
  void PauseBGMusic();
  // Plays the source if it is not playing: continues where it was paused, otherwise starts
  // its clip (BGMusicMain, looping, when the source holds none yet — music that was off at
  // launch never went through StartBGMusic).
  void ResumeBGMusic();

 private:
  void OnMusicStatusChanged(bool enabled);
};

}  // namespace game
