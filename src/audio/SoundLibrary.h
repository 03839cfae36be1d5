// The game's sounds, synthesised in code when the library is first used and kept for the
// process (about 6 MB of PCM, most of it the music loop). Synthesis takes about 70-130 ms in
// a release build: the music is made on worker threads while the effects are made.
// Every effect peaks near -3 dBFS and the music near -12 dBFS, so the music sits under the
// effects. All in C major, so an effect played over the music never clashes with it.
//
// Clip names (what the recording device and the automation protocol report): "click",
// "gameOver", "blockSelect", "blockPlace", "lineClear1" .. "lineClear4", "music".
#pragma once

#include <vector>

#include "platform/audio/AudioClip.h"

namespace game {

class AudioManager;
class BackgroundMusic;

class SoundLibrary {
 public:
  // The process-wide library; the first call synthesises every clip.
  static const SoundLibrary& Get();
  // Synthesises a library of its own (tests, tools).
  SoundLibrary();

  const platform::AudioClip& Click() const { return click_; }          // soft UI tick
  const platform::AudioClip& GameOver() const { return gameOver_; }    // also the reward sound
  const platform::AudioClip& BlockSelect() const { return blockSelect_; }
  const platform::AudioClip& BlockPlace() const { return blockPlace_; }
  // 1, 2, 3 lines; 4 for four or more (values below 1 give the one-line clip).
  const platform::AudioClip& LineClear(int lines) const;
  const platform::AudioClip& Music() const { return music_; }           // seamless loop

  // Every clip, effects first, music last.
  std::vector<const platform::AudioClip*> All() const;
  // Wall-clock time the constructor took.
  double SynthesisMilliseconds() const { return synthesisMs_; }

 private:
  platform::AudioClip click_, gameOver_, blockSelect_, blockPlace_, music_;
  platform::AudioClip lineClear_[4];
  double synthesisMs_ = 0;
};

// The music loop: 8 bars at 75 beats a minute (25.6 s).
inline constexpr float kMusicBpm = 75.0f;
inline constexpr int kMusicBars = 8;

// Scene builders call these for managers whose clip fields they left empty.
void AssignDefaultSounds(AudioManager& audio);
void AssignDefaultSounds(BackgroundMusic& music);

}  // namespace game
