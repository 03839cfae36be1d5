// The game's sounds, synthesised in code and kept for the process (about 6 MB of PCM, most of
// it the music loop). The effects (about 5 ms on three threads) are made once PrepareEffects
// asks (the game asks after its first frame) or when one is first waited for; the music loop
// (rendered in blocks, see LoopScore: no work buffer over 1 MB) is made on worker threads once PrepareMusic asks (the game asks after its first frame, so
// start-up does not wait for it) or when it is first needed.
// Every effect peaks near -3 dBFS and the music near -12 dBFS, so the music sits under the
// effects. All in C major, so an effect played over the music never clashes with it.
//
// Clip names (what the recording device and the automation protocol report): "click",
// "gameOver", "blockSelect", "blockPlace", "lineClear1" .. "lineClear4", "bestPassed",
// "fanfare", "boardClear", "tick", "timeUp", "bombBlast", "praise", "music".
#pragma once

#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/LoopScore.h"

namespace game {

class AudioManager;
class BackgroundMusic;

class SoundLibrary {
 public:
  // The process-wide library (nothing is synthesised until it is asked for or waited for).
  static const SoundLibrary& Get();
  // Synthesises a library of its own (tests, tools).
  SoundLibrary();
  ~SoundLibrary();
  SoundLibrary(const SoundLibrary&) = delete;
  SoundLibrary& operator=(const SoundLibrary&) = delete;

  const platform::AudioClip& Click() const { return click_; }          // soft UI tick
  const platform::AudioClip& GameOver() const { return gameOver_; }    // also the reward sound
  const platform::AudioClip& BlockSelect() const { return blockSelect_; }
  const platform::AudioClip& BlockPlace() const { return blockPlace_; }
  // 1, 2, 3 lines; 4 for four or more (values below 1 give the one-line clip).
  const platform::AudioClip& LineClear(int lines) const;
  // The moments of play: the best score passed, a new best at the game's end (in place of
  // the game-over sound), the whole board emptied, the last seconds' and a bomb's tick, the
  // countdown run out, a bomb going off, and a word of praise.
  const platform::AudioClip& BestPassed() const { return bestPassed_; }
  const platform::AudioClip& Fanfare() const { return fanfare_; }
  const platform::AudioClip& BoardClear() const { return boardClear_; }
  const platform::AudioClip& Tick() const { return tick_; }
  const platform::AudioClip& TimeUp() const { return timeUp_; }
  const platform::AudioClip& BombBlast() const { return bombBlast_; }
  const platform::AudioClip& PraiseWord() const { return praise_; }
  // The seamless music loop, complete (made now, or waited for, if it is not ready yet).
  const platform::AudioClip& Music() const;
  // The music clip without waiting: where it will be, for wiring; playing it through an
  // AudioSource waits for its samples.
  const platform::AudioClip* MusicClip() const { return &music_; }
  // Starts making the music on worker threads if that has not started; returns at once.
  void PrepareMusic() const;

  // Starts making the effects on a worker thread if that has not started; returns at once.
  // Until they are made, an effect's samples are empty and its `ready` not yet set (playing
  // it through an AudioSource waits for it; its name is set from the start).
  void PrepareEffects() const;
  // The effects, made now on this thread if no one has started them, or waited for.
  void WaitForEffects() const;

  // Every clip, effects first, music last (waits for all of them).
  std::vector<const platform::AudioClip*> All() const;
  // Wall-clock time the effects took, and the music (waits for it).
  double SynthesisMilliseconds() const;

 private:
  // The effects: their samples are written by whoever makes them until effectsReady_ (the
  // process-wide library is const, hence mutable).
  mutable platform::AudioClip click_, gameOver_, blockSelect_, blockPlace_;
  mutable platform::AudioClip lineClear_[4];
  mutable platform::AudioClip bestPassed_, fanfare_, boardClear_, tick_, timeUp_, bombBlast_, praise_;
  void MakeEffects() const;
  mutable double synthesisMs_ = 0;
  std::shared_future<void> effectsReady_;  // deferred: the first waiter makes the effects
  mutable std::thread effectsThread_;
  // The music and its worker: music_'s samples are written by the worker until ready.
  mutable platform::AudioClip music_;
  mutable std::mutex musicMutex_;
  mutable std::thread musicThread_;
  mutable std::promise<void> musicDone_;
  mutable std::atomic<bool> stopMusic_{false};
  mutable double musicMs_ = 0;
};

// The music loop: 8 bars at 75 beats a minute (25.6 s).
inline constexpr float kMusicBpm = 75.0f;
inline constexpr int kMusicBars = 8;
// The music's peak (the effects peak at -3 dBFS).
inline constexpr float kMusicPeakDb = -12.0f;

// The music loop as the score it is rendered from (tests, tools).
platform::synth::LoopScore MusicScore();

// Scene builders call these for managers whose clip fields they left empty.
void AssignDefaultSounds(AudioManager& audio);
void AssignDefaultSounds(BackgroundMusic& music);

}  // namespace game
