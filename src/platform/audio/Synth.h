// A small synthesiser that renders the game's sounds into 16-bit stereo PCM at 44100 Hz.
//
// A sound is built by adding voices to a MixBuffer. A voice is one oscillator (sine,
// triangle, square with a duty cycle, saw, or noise) with a pitch glide, an envelope
// (attack-decay-sustain-release, or a pluck: attack then exponential decay), optional one-pole
// low- and high-pass filters (the low-pass may sweep), a gain and a pan. The buffer is then
// finished (DC removal, peak normalisation, a soft limiter) and turned into an AudioClip.
//
// Everything is deterministic: noise comes from seeded generators, so the same calls give the
// same samples on every run. A buffer can be circular: what sounds past its end
// wraps round to its start, and its filters are run as if the buffer repeated for ever, so
// a looped clip has no seam.
//
// Cost: rendering touches only the frames a voice sounds in; oscillators, envelopes, glides
// and filters advance by an add or a multiply per sample (exp and sin are worked out once per
// voice, or every 32 samples for sweeps), a few nanoseconds per voice and sample.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace platform::synth {

inline constexpr int kSampleRate = 44100;

// Frequency of a MIDI note number (69 = A4 = 440 Hz); fractional notes are cents apart.
float MidiToHz(float note);
float DbToGain(float db);
float GainToDb(float gain);  // -inf for 0

// ---- building blocks ------------------------------------------------------------------------

enum class Wave { Sine, Triangle, Square, Saw, Noise };

// White noise in [-1, 1) from a 32-bit xorshift generator; seed 0 is replaced by 1.
class NoiseSource {
 public:
  explicit NoiseSource(std::uint32_t seed = 1) : state_(seed ? seed : 1u) {}
  float Next();
  // Uniform integer in [0, bound), for deterministic choices while composing.
  int Below(int bound);
  float Uniform(float lo, float hi);

 private:
  std::uint32_t state_;
};

// One oscillator with a phase accumulator. Square and saw are band-limited (PolyBLEP) so
// high notes do not alias; the square's duty cycle is 0.05..0.95 and its DC is removed.
class Oscillator {
 public:
  explicit Oscillator(Wave wave = Wave::Sine, std::uint32_t seed = 1, float phase = 0.0f);
  void SetDuty(float duty);
  // One sample at `hz`, then advances the phase.
  float Next(float hz);

 private:
  Wave wave_;
  float phase_;  // 0..1
  float duty_ = 0.5f;
  NoiseSource noise_;
};

// One-pole filters (6 dB per octave).
// z' = z + a (x - z), written as z b + a x so the state's dependency chain is one multiply
// and one add per sample.
class OnePoleLowPass {
 public:
  void SetCutoff(float hz);
  float Process(float x) {
    z_ = z_ * b_ + a_ * x;
    return z_;
  }
  void Reset(float value = 0.0f) { z_ = value; }

 private:
  float a_ = 1.0f, b_ = 0.0f;
  float z_ = 0.0f;
};

class OnePoleHighPass {
 public:
  void SetCutoff(float hz);
  float Process(float x) {
    lp_ = lp_ * b_ + a_ * x;
    return x - lp_;
  }
  void Reset() { lp_ = 0.0f; }
  // Two filters with the same cutoff and this bitwise-equal state give the same output
  // from here on.
  bool SameState(const OnePoleHighPass& o) const;

 private:
  float a_ = 0.0f, b_ = 1.0f;
  float lp_ = 0.0f;
};

// An envelope: either attack-decay-sustain-release (the note is held for `hold` seconds,
// counted from its start, then released) or a pluck (attack, then exponential decay with time
// constant `decay` until -60 dB). Attack is linear; decay and release are exponential. The
// last few milliseconds always fade to exactly zero.
struct Envelope {
  float attack = 0.002f;
  float decay = 0.1f;    // ADSR: time to fall to about 5 % of the way to sustain; pluck: time constant
  float sustain = 0.0f;  // ADSR level, 0..1
  float release = 0.1f;  // ADSR: time to fall to -60 dB
  float hold = 0.0f;     // ADSR: seconds from note-on to release
  bool pluck = true;

  static Envelope Pluck(float attack, float timeConstant);
  static Envelope Adsr(float attack, float decay, float sustain, float release, float hold);
  // Seconds until the envelope is silent.
  float Length() const;
};

// ---- voices and mixing ----------------------------------------------------------------------

struct Voice {
  Wave wave = Wave::Sine;
  float duty = 0.5f;          // square only
  float dutyLfoHz = 0.0f;     // square only: duty sweeps by +-dutyLfoDepth at this rate
  float dutyLfoDepth = 0.0f;
  float start = 0.0f;         // seconds into the buffer
  float hz = 440.0f;
  float endHz = 0.0f;         // > 0: exponential glide from hz to endHz over glideSeconds
  float glideSeconds = 0.0f;
  Envelope env;
  float gain = 1.0f;
  float pan = 0.0f;           // -1 left .. 1 right (equal power)
  float lowpassHz = 0.0f;     // 0 = off
  float lowpassEndHz = 0.0f;  // > 0: the cutoff sweeps exponentially to this over the voice
  int lowpassStages = 1;      // 1 or 2 poles
  float highpassHz = 0.0f;    // 0 = off
  std::uint32_t seed = 1;     // noise
  float phase = 0.0f;         // start phase 0..1
};

// Everything a voice's inner loop needs, worked out once from its Voice.
struct VoicePlan {
  long length = 0;
  double hz = 0;
  double glideRatio = 1.0;
  long glideFrames = 0;
  bool pluck = true;
  long attackFrames = 0;
  long holdFrames = 0;
  float sustainStep = 0;  // sustain * (1 - decayK)
  float decayK = 1;
  float releaseK = 1;
  long fadeFrames = 1;
  bool useLp = false, twoPole = false, useHp = false;
  double cutoff = 0, cutoffRatio = 1.0;
  float hpHz = 0;
  bool dutyLfo = false;
  float duty = 0.5f, dutyLfoHz = 0, dutyLfoDepth = 0;
  float gl = 0, gr = 0;
  double phase = 0;
  std::uint32_t seed = 1;
  Wave wave = Wave::Sine;
};

// A voice rendered piece by piece: each Render adds the voice's next frames to a stereo
// buffer and keeps its oscillator phase, pitch glide, envelope, filters and noise generator
// for the next call, so a voice made in pieces of any size gives exactly the samples it
// gives in one piece. Copyable: a copy resumes from the same point.
class VoiceStream {
 public:
  VoiceStream() = default;
  explicit VoiceStream(const Voice& v);
  // Frames the voice sounds for (0: it is silent and adds nothing).
  long Length() const { return plan_.length; }
  long Position() const { return i_; }
  bool Done() const { return i_ >= plan_.length; }
  // Adds the next min(frames, what is left) frames to `out` (interleaved L R) and returns
  // how many; `out` may be null to pass over them without output.
  long Render(float* out, long frames);
  // Renders `count` voices into `out` as Render on each in turn would (the same samples and
  // the same order of addition), for the same number of frames. Voices that share their
  // wave, length, envelope timing, filters' layout and position (a chord) are run side by
  // side, which keeps more of the processor busy.
  static void RenderEach(VoiceStream* const* voices, std::size_t count, float* out, long frames);

 private:
  template <Wave W>
  long RenderAs(float* out, long frames);
  template <Wave W, int N>
  static void RenderLanes(VoiceStream* const* voices, float* out, long frames);
  bool RunsWith(const VoiceStream& o) const;
  struct Segment {
    long end;
    float mul, add;
  };
  VoicePlan plan_;
  Segment segments_[3]{};
  int count_ = 0;
  // Running state.
  long i_ = 0;
  int seg_ = 0;
  float level_ = 0.0f;
  float phase_ = 0.0f;
  double hz_ = 0;
  float dt_ = 0, invDt_ = 0, duty_ = 0.5f;
  double cutoff_ = 0;
  OnePoleLowPass lp1_, lp2_;
  OnePoleHighPass hp_;
  NoiseSource noise_;
};

// The frame of a buffer where a voice starts (before wrapping round a circular buffer).
std::size_t VoiceStartFrame(const Voice& v);

// Ping-pong echo run sample by sample: each repeat `delayFrames` later, `feedback` quieter,
// on the other side. Warm feeds it without output (to bring it to the state it has after
// what went before); Process mixes the repeats into the samples, `wet` loud.
class EchoLine {
 public:
  EchoLine(std::size_t delayFrames, float feedback, float wet);
  void Warm(const float* in, std::size_t frames);
  void Process(float* inOut, std::size_t frames);
  std::size_t Delay() const { return delay_; }

 private:
  std::vector<float> ring_;  // x + w of the last `delay_` frames, L R
  std::size_t delay_, slot_ = 0;
  float feedback_, wet_;
};

// Frames a circular echo is run over before a loop's start (40 laps of its delay: each lap is
// `feedback` quieter, and 40 are below anything 16 bits can hold).
inline std::size_t EchoWarmFrames(std::size_t delayFrames) { return 40 * delayFrames; }

// The master's last step for one sample: clamped to full scale and rounded to 16 bits.
inline std::int16_t ToPcm16(float x) {
  const float v = std::clamp(x, -1.0f, 1.0f) * 32767.0f;
  return static_cast<std::int16_t>(v < 0 ? v - 0.5f : v + 0.5f);
}

// A float stereo buffer that voices are summed into.
class MixBuffer {
 public:
  // `circular`: the buffer is one period of a loop (see the file comment).
  MixBuffer(float seconds, bool circular = false);
  static MixBuffer OfFrames(std::size_t frames, bool circular = false);
  // Frames of a buffer made for `seconds`.
  static std::size_t FramesFor(float seconds);

  std::size_t Frames() const { return data_.size() / 2; }
  float Seconds() const { return static_cast<float>(Frames()) / kSampleRate; }
  bool Circular() const { return circular_; }
  float* Data() { return data_.data(); }  // interleaved L R
  const float* Data() const { return data_.data(); }

  void AddVoice(const Voice& v);
  // Adds `other` scaled by `gain`, its frame 0 at frame `at` (wrapping when circular).
  void Mix(const MixBuffer& other, float gain = 1.0f, std::size_t at = 0);
  // Ping-pong echo: each repeat `delaySeconds` later, `feedback` quieter, on the other side.
  void Echo(float delaySeconds, float feedback, float wet);

  // Finishing steps.
  void FadeOut(float seconds);       // linear fade over the last `seconds`
  void HighPass(float hz);           // removes DC and rumble (circular: steady-state)
  void Scale(float gain);
  float Peak() const;
  float Rms() const;
  // Scales so the peak is at `db` dBFS (nothing for a silent buffer).
  void NormalizePeak(float db);
  // Soft limiter: linear below knee*ceiling, then a tanh curve that approaches `ceiling`
  // and never passes it.
  void SoftLimit(float ceiling, float knee = 0.8f);
  // The usual chain: high-pass at 20 Hz, peak to `peakDb` + `driveDb`, then limit to `peakDb`,
  // so the loudest `driveDb` of transients are rounded off rather than clipped.
  void Master(float peakDb, float driveDb = 1.5f);

  AudioClip ToClip(std::string name) const;

 private:
  std::size_t Wrap(std::size_t frame) const;
  std::vector<float> data_;
  bool circular_;
};

float SoftLimitSample(float x, float ceiling, float knee = 0.8f);

}  // namespace platform::synth
