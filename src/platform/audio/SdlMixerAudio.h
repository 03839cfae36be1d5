// The real audio device: SDL's default output, with the voices mixed here on SDL's audio
// thread (SDL_MixAudioFormat: each voice scaled by its volume and added with clipping, in
// channel order). Effects play on a pool of channels (the oldest effect is cut when all are
// busy); music plays on one reserved channel, looped sample-exactly, so pausing and resuming
// that channel continues from the same sample. A clip is prepared for the device once, on
// first play, and kept in the clip (see AudioClip.h); the device reads the clip's own samples
// when it runs at the clips' format, and a converted copy otherwise.
//
// Mixing here instead of through a mixer library keeps the process to SDL's own libraries:
// the one such library offered links some fifteen more (MIDI, tracker, codec and sound-server
// libraries) that a game of synthesised PCM never uses and every start would load.
//
// While nothing plays the output is paused (SDL's audio thread stops mixing silence);
// playing anything resumes it at once, so the sound starts with the next audio period.
//
// When no device can be opened (no sound card, SDL_AUDIODRIVER naming a missing driver,
// another instance already open) one information line says the game runs silently; the
// device then plays nothing but still tracks the music voice's state.
// Construct and destroy freely, one instance open at a time. Main thread only.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/audio/AudioDevice.h"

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

  // Seconds into the music clip that the device has mixed (0 when silent or stopped).
  // Counted on the audio thread as the music channel is mixed; for diagnostics and tests.
  double MusicPositionSeconds() const;
  // The SDL output is paused: nothing plays (no effect, and no music or paused music). For
  // diagnostics and tests.
  bool IsOutputPaused() const;
  // Clips currently prepared for the device.
  std::size_t CachedChunkCount() const { return cached_.size(); }

 private:
  // A clip's samples in the device's format.
  struct Chunk {
    const std::uint8_t* data = nullptr;
    std::uint32_t bytes = 0;
    std::vector<std::uint8_t> converted;  // owns `data` when the clip had to be converted
  };
  // One channel. Written by the main thread only under the device's lock; read and advanced
  // by the audio thread.
  struct Voice {
    const Chunk* chunk = nullptr;  // null: idle
    std::uint32_t pos = 0;         // bytes mixed so far
    int volume = 0;                // 0..SDL_MIX_MAXVOLUME
    bool loop = false;
    bool paused = false;
    std::uint64_t started = 0;     // start order, for cutting the oldest effect
  };

  void ReleaseCached(AudioClipCache& slot) noexcept override;
  Chunk* ChunkFor(const AudioClip& clip);
  static void Mix(void* self, std::uint8_t* stream, int len);
  // Pauses the output while nothing is audible, resumes it otherwise. Under the device lock.
  void SettleLocked();
  bool AudibleLocked() const;

  bool open_ = false;
  std::uint32_t output_ = 0;  // SDL_AudioDeviceID
  int frequency_ = 0;
  int channels_ = 0;
  std::array<Voice, kEffectChannels + 1> voices_{};  // [0] is the music voice
  std::uint64_t starts_ = 0;
  std::vector<AudioClipCache*> cached_;
  const AudioClip* music_ = nullptr;
  bool musicLoop_ = false;
  bool musicPaused_ = false;
  std::atomic<std::uint64_t> musicBytes_{0};
  std::uint64_t musicClipBytes_ = 0;
};

}  // namespace platform
