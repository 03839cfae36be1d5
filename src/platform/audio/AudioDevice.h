// The audio output: any number of overlapping one-shot voices and one music voice. The game
// reaches it through Services::audio (via AudioSource). Implementations: SdlMixerAudioDevice
// (a real device, or silent when none opens) and RecordingAudioDevice (tests, automation).
// Main thread only. Clips are borrowed: a clip must outlive its playing (the game's clips
// live for the whole process).
#pragma once

#include <cstddef>
#include <iterator>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace platform {

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  // True when no sound comes out (no device opened, or a recording device).
  virtual bool IsSilent() const = 0;
  // Starts one more voice; voices overlap freely. Volume 0..1 (clamped).
  virtual void PlayOneShot(const AudioClip& clip, float volume) = 0;
  // Starts the one music voice from the beginning of `clip`, replacing what it played.
  virtual void PlayMusic(const AudioClip& clip, bool loop) = 0;
  // Holds the music voice where it is; ResumeMusic continues from that point. Both do
  // nothing when there is nothing to pause or resume.
  virtual void PauseMusic() = 0;
  virtual void ResumeMusic() = 0;
  // Ends the music voice; CurrentMusic() is null afterwards.
  virtual void StopMusic() = 0;
  // Started and neither paused nor stopped (nor, without looping, finished).
  virtual bool IsMusicPlaying() const = 0;
  // The clip of the music voice while it is playing or paused; null when stopped.
  virtual const AudioClip* CurrentMusic() const = 0;
};

// Plays nothing and records everything: the one-shots as {clip name, volume} in the order they
// were asked for, and the state of the music voice. The record lives in storage kept from the
// start (a play records without allocating; the game's clip names are short enough to be held
// in place) and holds the newest kKept one-shots: when it is full the older half is dropped.
class RecordingAudioDevice final : public AudioDevice {
 public:
  static constexpr std::size_t kKept = 2048;
  RecordingAudioDevice() { played.reserve(kKept); }

  struct PlayedSound {
    std::string clip;
    float volume = 0;
    bool operator==(const PlayedSound&) const = default;
  };

  bool IsSilent() const override { return true; }
  void PlayOneShot(const AudioClip& clip, float volume) override {
    if (played.size() == kKept) played.erase(played.begin(), played.begin() + static_cast<std::ptrdiff_t>(kKept / 2));
    played.push_back({clip.name, volume < 0 ? 0.0f : (volume > 1 ? 1.0f : volume)});
  }
  void PlayMusic(const AudioClip& clip, bool loop) override {
    music_ = &clip;
    loop_ = loop;
    paused_ = false;
    ++musicStarts;
  }
  void PauseMusic() override {
    if (music_) paused_ = true;
  }
  void ResumeMusic() override { paused_ = false; }
  void StopMusic() override {
    music_ = nullptr;
    paused_ = false;
  }
  bool IsMusicPlaying() const override { return music_ && !paused_; }
  const AudioClip* CurrentMusic() const override { return music_; }
  bool IsMusicPaused() const { return music_ && paused_; }
  bool IsMusicLooping() const { return music_ && loop_; }

  // Returns the one-shots recorded so far and clears the record (its storage stays).
  std::vector<PlayedSound> Drain() {
    std::vector<PlayedSound> out(std::make_move_iterator(played.begin()), std::make_move_iterator(played.end()));
    played.clear();
    return out;
  }

  std::vector<PlayedSound> played;  // one-shots since the last Drain, oldest first
  int musicStarts = 0;              // PlayMusic calls (a resume is not a start)

 private:
  const AudioClip* music_ = nullptr;
  bool loop_ = false;
  bool paused_ = false;
};

}  // namespace platform
