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
// Silence costs nothing: once a buffer ends with nothing audible the output pauses, and after
// `closeAfterSeconds` of silence a keeper thread closes it (SDL's audio thread, which still
// wakes once a period while paused, then ends; closing waits for it, up to a few periods, so
// it is not done on the caller's thread). The next sound has the keeper open the output again,
// in the same format as the first open, and plays from its start; the call that plays it
// returns at once (a sound that comes while a close is under way plays once the close has
// ended and the output is open again). Voices, paused music and its position are kept across
// a close. Without threads (the browser build) the output only pauses.
//
// When no device can be opened (no sound card, SDL_AUDIODRIVER naming a missing driver,
// another instance already open), one information line says the game runs silently; the
// device then plays nothing but still tracks the music voice's state. A reopen that fails
// does the same, the line being written on the device's next call from the main thread.
// Construct and destroy freely, one instance open at a time. Main thread only.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/AudioDevice.h"

namespace platform {

class SdlMixerAudioDevice final : public AudioDevice, private AudioClipCacheOwner {
 public:
  // Channels for overlapping effects (the music channel comes on top).
  static constexpr int kEffectChannels = 24;
  // Silence after which the output is closed.
  static constexpr double kCloseAfterSeconds = 2.0;

  explicit SdlMixerAudioDevice(double closeAfterSeconds = kCloseAfterSeconds);
  ~SdlMixerAudioDevice() override;
  SdlMixerAudioDevice(const SdlMixerAudioDevice&) = delete;
  SdlMixerAudioDevice& operator=(const SdlMixerAudioDevice&) = delete;

  bool IsSilent() const override { return !open_ || lost_.load(std::memory_order_acquire); }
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
  // Nothing comes out: the output is paused or closed. For diagnostics and tests.
  bool IsOutputPaused() const;
  // SDL's output exists (its audio thread runs, paused or not), or is being opened or closed.
  bool IsOutputOpen() const;
  // Times the output was opened again after a close.
  int Reopens() const;
  // Clips currently prepared for the device.
  std::size_t CachedChunkCount() const { return cached_.size(); }

 private:
  // A clip's samples in the device's format.
  struct Chunk {
    const std::uint8_t* data = nullptr;
    std::uint32_t bytes = 0;
    std::vector<std::uint8_t> converted;  // owns `data` when the clip had to be converted
  };
  // One channel. Written by the main thread and advanced by the audio thread, under mutex_.
  struct Voice {
    const Chunk* chunk = nullptr;  // null: idle
    std::uint32_t pos = 0;         // bytes mixed so far
    int volume = 0;                // 0..SDL_MIX_MAXVOLUME
    bool loop = false;
    bool paused = false;
    std::uint64_t started = 0;     // start order, for cutting the oldest effect
  };
  // The SDL output's life. Open: SDL's device exists (paused or running); Closing: the
  // keeper is closing it; Closed: it went after a silence; Opening: the keeper is opening it
  // again; Failed: there is none (the first open or a reopen failed).
  enum class Phase { Open, Closing, Closed, Opening, Failed };
  using Clock = std::chrono::steady_clock;

  void ReleaseCached(AudioClipCache& slot) noexcept override;
  Chunk* ChunkFor(const AudioClip& clip);
  static void Mix(void* self, std::uint8_t* stream, int len);
  bool AudibleLocked() const;
  // Makes the output run after a voice became audible: resumes it, or has the keeper open it
  // again. Main thread, without mutex_.
  void StartOutput();
  // Whether sound comes out; says once that the game runs silently when a reopen failed.
  bool Live();
  // SDL_OpenAudioDevice with the callback on this device; 0 when it fails.
  std::uint32_t OpenOutput(int frequency, int channels, bool allowChanges, int* gotFrequency, int* gotChannels);
  // The keeper thread: closes the output after a stretch of silence, opens it again when a
  // sound comes.
  void Keep();

  bool subsystem_ = false;  // SDL's audio subsystem is initialised by this device
  bool counted_ = false;    // counted as the one open device
  bool open_ = false;       // sound comes out (main thread only)
  int frequency_ = 0;
  int channels_ = 0;
  std::vector<AudioClipCache*> cached_;
  const AudioClip* music_ = nullptr;
  bool musicLoop_ = false;
  bool musicPaused_ = false;
  std::atomic<std::uint64_t> musicBytes_{0};
  std::uint64_t musicClipBytes_ = 0;
  Clock::duration closeAfter_;

  // Shared with the audio thread and the keeper. No SDL audio function is called while it
  // is held (the audio thread takes SDL's device lock first, then this), except by Mix,
  // which already holds SDL's lock.
  mutable std::mutex mutex_;
  std::condition_variable changed_;  // phase_, outputPaused_ or stop_ changed
  std::array<Voice, kEffectChannels + 1> voices_{};  // [0] is the music voice
  std::uint64_t starts_ = 0;
  std::uint32_t output_ = 0;  // SDL_AudioDeviceID while the phase is Open or Closing
  Phase phase_ = Phase::Failed;
  bool outputPaused_ = true;
  Clock::time_point silentSince_{};
  int reopens_ = 0;
  std::string lostWhy_;  // why a reopen failed, until the main thread says it
  std::atomic<bool> lost_{false};  // a reopen failed
  bool stop_ = false;
  std::thread keeper_;
};

}  // namespace platform
