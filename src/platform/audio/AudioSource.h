// A sound source on a scene object: plays one-shot effects and drives the audio device's one
// music voice, through Services::audio (a scene without services or without a device is
// silent). `clip`, `loop` and `volume` are the source's settings; Play() starts `clip` on the
// music voice. The source owns the music voice from its Play() until another source plays
// music or it stops; Pause/UnPause/Stop/IsPlaying act on the voice only while it owns it.
// Destroying the source stops the music it owns.
#pragma once

#include "platform/Component.h"
#include "platform/audio/AudioClip.h"

namespace platform {

class AudioDevice;

class AudioSource : public Component {
 public:
  const AudioClip* clip = nullptr;
  bool loop = false;
  float volume = 1.0f;  // scales one-shots (0..1)

  // One more overlapping voice at volumeScale × volume.
  void PlayOneShot(const AudioClip& oneShot, float volumeScale = 1.0f);
  // Starts `clip` from its beginning on the music voice (nothing when `clip` is null).
  void Play();
  void Pause();
  // Continues from where Pause() held it; nothing unless paused.
  void UnPause();
  void Stop();
  bool IsPlaying() const;
  bool IsPaused() const;

  void OnDestroy() override;

 private:
  AudioDevice* Device() const;
  bool OwnsVoice(const AudioDevice& d) const;
  const AudioClip* playing_ = nullptr;  // what this source last started on the music voice
  bool paused_ = false;
};

}  // namespace platform
