// The real audio device: SDL_mixer on the default output. Effects play on a pool of mixer
// channels (the oldest effect is cut when all are busy); music plays on one reserved channel,
// looped by the mixer itself, so pausing and resuming that channel continues from the same
// sample. Each clip is converted into a mixer chunk once, on first play, and the chunk is
// kept in the clip (see AudioClip.h); a chunk points straight at the clip's samples when the
// device runs at the clips' format, and is a converted copy otherwise.
//
// When no device can be opened (no sound card, SDL_AUDIODRIVER naming a missing driver,
// another instance already open) one information line says the game runs silently; the
// device then plays nothing but still tracks the music voice's state.
// While nothing plays the SDL output is paused (its thread stops mixing silence); playing
// anything resumes it at once, so the sound starts with the next audio period.
// Construct and destroy freely, one instance open at a time. Main thread only.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/audio/AudioDevice.h"

struct Mix_Chunk;

namespace platform {

class SdlMixerAudioDevice final : public AudioDevice, private AudioClipCacheOwner {
 public:
  // Channels for overlapping effects (the music channel comes on top).
  static constexpr int kEffectChannels = 24;

  SdlMixerAudioDevice();
  ~SdlMixerAudioDevice() override;
  SdlMixerAudioDevice(const SdlMixerAudioDevice&) = delete;
  SdlMixerAudioDevice& operator=(const SdlMixerAudioDevice&) = delete;

  bool IsSilent() const override { return !open_; }
  void PlayOneShot(const AudioClip& clip, float volume) override;
  void PlayMusic(const AudioClip& clip, bool loop) override;
  void PauseMusic() override;
  void ResumeMusic() override;
  void StopMusic() override;
  bool IsMusicPlaying() const override;
  const AudioClip* CurrentMusic() const override { return music_; }

  // Seconds into the music clip that the mixer has played (0 when silent or stopped).
  // Counted on the audio thread as the music channel is mixed; for diagnostics and tests.
  double MusicPositionSeconds() const;
  // The SDL output is paused: nothing plays (no effect, and no music or paused music). It
  // resumes as soon as something is played. For diagnostics and tests.
  bool IsOutputPaused() const;
  // Mixer chunks currently made for clips.
  std::size_t CachedChunkCount() const { return cached_.size(); }

 private:
  void ReleaseCached(AudioClipCache& slot) noexcept override;
  Mix_Chunk* ChunkFor(const AudioClip& clip);
  static void CountMusic(int channel, void* stream, int len, void* self);

  bool open_ = false;
  int frequency_ = 0;
  std::uint16_t format_ = 0;
  int channels_ = 0;
  std::vector<AudioClipCache*> cached_;
  const AudioClip* music_ = nullptr;
  bool musicLoop_ = false;
  bool musicPaused_ = false;
  std::atomic<std::uint64_t> musicBytes_{0};
  std::uint64_t musicClipBytes_ = 0;
};

}  // namespace platform
