/*
 * Forwards a sound source's calls to the scene's audio device, which is looked up again on each
 * call. One-shots go straight through; Play() records the clip it started, and the other music
 * calls compare that record with the device's current music before acting. Without a device
 * nothing sounds and both queries return false.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>

#include "platform/Scene.h"
#include "platform/Services.h"
#include "platform/audio/AudioDevice.h"

namespace platform {

AudioDevice* AudioSource::Device() const {
  if (!gameObject()) return nullptr;
  return GetScene().GetServices().audio;
}

// Compares against what the device reports now, so a source finds out it has lost the voice
// without being notified.
bool AudioSource::OwnsVoice(const AudioDevice& d) const {
  return playing_ && d.CurrentMusic() == playing_;
}

void AudioSource::PlayOneShot(const AudioClip& oneShot, float volumeScale) {
  AudioDevice* d = Device();
  if (!d) return;
  // A silent device keeps only the clip's identity and never reads its samples, so it need
  // not wait for a clip still being made (or never made: see BackgroundMusic).
  if (!d->IsSilent()) oneShot.WaitReady();
  // With volumeScale 1.5 and volume 0.8 the product 1.2 is passed on as 1.0.
  d->PlayOneShot(oneShot, std::clamp(volumeScale * volume, 0.0f, 1.0f));
}

void AudioSource::Play() {
  AudioDevice* d = Device();
  if (!d || !clip) return;
  if (!d->IsSilent()) clip->WaitReady();
  d->PlayMusic(*clip, loop);
  // Kept apart from `clip`, which can be reassigned while the music runs.
  playing_ = clip;
  paused_ = false;
}

void AudioSource::Pause() {
  AudioDevice* d = Device();
  if (!d || !OwnsVoice(*d) || !d->IsMusicPlaying()) return;
  d->PauseMusic();
  paused_ = true;
}

void AudioSource::UnPause() {
  AudioDevice* d = Device();
  if (!d || !paused_ || !OwnsVoice(*d)) return;
  d->ResumeMusic();
  paused_ = false;
}

void AudioSource::Stop() {
  AudioDevice* d = Device();
  // Music started by another source keeps running, but this source's own state is cleared either
  // way.
  if (d && OwnsVoice(*d)) d->StopMusic();
  playing_ = nullptr;
  paused_ = false;
}

bool AudioSource::IsPlaying() const {
  const AudioDevice* d = Device();
  return d && OwnsVoice(*d) && d->IsMusicPlaying();
}

bool AudioSource::IsPaused() const {
  const AudioDevice* d = Device();
  return d && paused_ && OwnsVoice(*d);
}

void AudioSource::OnDestroy() { Stop(); }

}  // namespace platform
