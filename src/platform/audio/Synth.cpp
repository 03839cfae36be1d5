// The synthesiser (see Synth.h).
//
// Index (each a "// ---- Name ----" banner below):
//   Constants and wave shapes  table sine, band-limited steps, one sample of each wave
//   Units              MIDI notes, decibels
//   NoiseSource        the seeded generator behind noise and random choices
//   Oscillator         one wave with its phase
//   Filters            one-pole low- and high-pass
//   Envelope           pluck and ADSR shapes and their lengths
//   MixBuffer          the stereo buffer, one-shot or circular
//   VoiceStream        a voice rendered block by block, alone or four abreast
//   EchoLine           the crossed feedback delay behind Echo
//   MixBuffer voices   adding voices and buffers, effects, mastering, the clip
#include "platform/audio/Synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace platform::synth {

// ---- Constants and wave shapes -------------------------------------------------------------

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr float kSr = static_cast<float>(kSampleRate);
// Every envelope ends with a linear fade this long, so no voice stops on a non-zero sample.
constexpr float kEndFadeSeconds = 0.003f;
// ln(1000): time constants to reach -60 dB.
constexpr float kLn1000 = 6.907755f;
// Filter sweeps and duty modulation update their coefficients every this many samples.
constexpr int kControlPeriod = 32;

// Sine by table lookup with linear interpolation (error about 1e-6 at this size).
constexpr int kSineBits = 12;
// Must stay a power of two: TableSine wraps its index by masking with kSineSize - 1.
constexpr int kSineSize = 1 << kSineBits;
// Built on the first call and shared from then on. The extra last entry repeats the start of the
// cycle, so interpolating from entry 4095 can read entry 4096 without a wrap test.
const std::array<float, kSineSize + 1>& SineTable() {
  static const std::array<float, kSineSize + 1> table = [] {
    std::array<float, kSineSize + 1> t{};
    for (int i = 0; i <= kSineSize; ++i) t[i] = static_cast<float>(std::sin(kTwoPi * i / kSineSize));
    return t;
  }();
  return table;
}

inline float TableSine(float phase01) {
  const auto& t = SineTable();
  const float x = phase01 * kSineSize;
  int i = static_cast<int>(x);
  // The fraction is taken before the index is masked, so a phase of exactly 1.0 gives index 0 with
  // fraction 0, the same as phase 0.
  const float f = x - static_cast<float>(i);
  i &= kSineSize - 1;
  return t[i] + (t[i + 1] - t[i]) * f;
}

// Band-limited step correction (two-sample polynomial BLEP), with 1/dt precomputed.
inline float PolyBlepInv(float t, float dt, float invDt) {
  // Just after the step: with x = t / dt this is -(1 - x)^2, rising from -1 at the step to 0 one
  // sample later. With dt = 0 neither branch can be taken for t in 0..1, so an invDt of 0 does no
  // harm.
  if (t < dt) {
    const float x = t * invDt;
    return x + x - x * x - 1.0f;
  }
  // Just before the step: x runs from -1 to 0 and the result is (1 + x)^2, rising from 0 to 1.
  // Together the two halves suit a step of height 2 at the wrap, as in waves running from -1 to 1.
  if (t > 1.0f - dt) {
    const float x = (t - 1.0f) * invDt;
    return x * x + x + x + 1.0f;
  }
  return 0.0f;
}

// Gives the share of the input a one-pole filter takes in per sample, 1 - exp(-2 pi hz / rate). At
// 1000 Hz that is about 0.133. The clamp keeps the cutoff between 1 Hz and just under half the
// sample rate, so the result stays strictly between 0 and 1.
float LowPassCoefficient(float hz) {
  hz = std::clamp(hz, 1.0f, kSr * 0.49f);
  return static_cast<float>(1.0 - std::exp(-kTwoPi * hz / kSr));
}

// One sample of a wave at phase t (0..1) with phase increment dt.
template <Wave W>
inline float WaveSample(float t, float dt, float invDt, float duty, NoiseSource& noise) {
  if constexpr (W == Wave::Sine) {
    return TableSine(t);
  } else if constexpr (W == Wave::Triangle) {
    // The quarter-cycle shift gives 0 at t = 0, 1 at t = 0.25 and -1 at t = 0.75. The wave has
    // corners but no jumps, so it takes no step correction.
    float u = t + 0.25f;  // starts at zero going up, like the sine
    if (u >= 1.0f) u -= 1.0f;
    return 1.0f - 4.0f * std::abs(u - 0.5f);
  } else if constexpr (W == Wave::Saw) {
    // The saw drops by 2 when the phase wraps, so the correction for a rising step is subtracted.
    return 2.0f * t - 1.0f - PolyBlepInv(t, dt, invDt);
  } else if constexpr (W == Wave::Square) {
    // The pulse rises at the wrap, so the correction is added here. The falling edge is handled
    // through t2, which wraps to 0 exactly where t reaches duty: with duty 0.25, t2 = t + 0.75.
    float out = (t < duty ? 1.0f : -1.0f) + PolyBlepInv(t, dt, invDt);
    float t2 = t + (1.0f - duty);
    if (t2 >= 1.0f) t2 -= 1.0f;
    out -= PolyBlepInv(t2, dt, invDt);
    // With duty 0.25 the mean is -0.5, so the levels become 1.5 and -0.5. A narrow or wide pulse
    // therefore goes beyond 1 in magnitude.
    return out - (2.0f * duty - 1.0f);  // the pulse's mean
  } else {
    (void)t, (void)dt, (void)invDt, (void)duty;
    return noise.Next();
  }
}

}  // namespace

// ---- Units ---------------------------------------------------------------------------------

float MidiToHz(float note) { return 440.0f * std::exp2((note - 69.0f) / 12.0f); }
float DbToGain(float db) { return std::pow(10.0f, db / 20.0f); }
// Negative gains also give minus infinity, since the logarithm is taken only above zero.
float GainToDb(float gain) {
  return gain > 0 ? 20.0f * std::log10(gain) : -std::numeric_limits<float>::infinity();
}

// ---- NoiseSource ---------------------------------------------------------------------------

float NoiseSource::Next() {
  // A state of zero would stay zero through these shifts, which is why the constructor replaces a
  // zero seed.
  std::uint32_t x = state_;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  state_ = x;
  // Keeps the top 24 bits, which a float holds exactly. They map 0 to -1 and the largest value to
  // just under 1.
  return static_cast<float>(x >> 8) * (2.0f / 16777216.0f) - 1.0f;
}

// Scales the full 32-bit state by the bound and keeps the high word, avoiding a division: a state
// of 2^31 with bound 6 gives 3. A bound of zero or less returns 0 without advancing the generator,
// so later draws do not shift.
int NoiseSource::Below(int bound) {
  if (bound <= 0) return 0;
  Next();
  return static_cast<int>((static_cast<std::uint64_t>(state_) * static_cast<std::uint64_t>(bound)) >> 32);
}

// Next's range of -1 to 1 is first mapped to 0 to 1; a draw of 0 lands midway between lo and hi.
float NoiseSource::Uniform(float lo, float hi) { return lo + (hi - lo) * (Next() * 0.5f + 0.5f); }

// ---- Oscillator ----------------------------------------------------------------------------

Oscillator::Oscillator(Wave wave, std::uint32_t seed, float phase)
    : wave_(wave), phase_(phase - std::floor(phase)), noise_(seed) {}

// Keeps the pulse's two edges apart, since a duty of 0 or 1 would leave no pulse at all.
void Oscillator::SetDuty(float duty) { duty_ = std::clamp(duty, 0.05f, 0.95f); }

float Oscillator::Next(float hz) {
  // A step of at most half a cycle lets one subtraction below wrap the phase. A negative frequency
  // holds the phase still instead of running it backwards.
  const float dt = std::clamp(hz / kSr, 0.0f, 0.5f);
  const float invDt = dt > 0 ? 1.0f / dt : 0.0f;
  const float t = phase_;
  float out = 0.0f;
  switch (wave_) {
    case Wave::Sine: out = WaveSample<Wave::Sine>(t, dt, invDt, duty_, noise_); break;
    case Wave::Triangle: out = WaveSample<Wave::Triangle>(t, dt, invDt, duty_, noise_); break;
    case Wave::Saw: out = WaveSample<Wave::Saw>(t, dt, invDt, duty_, noise_); break;
    case Wave::Square: out = WaveSample<Wave::Square>(t, dt, invDt, duty_, noise_); break;
    case Wave::Noise: out = WaveSample<Wave::Noise>(t, dt, invDt, duty_, noise_); break;
  }
  phase_ += dt;
  if (phase_ >= 1.0f) phase_ -= 1.0f;
  return out;
}

// ---- Filters -------------------------------------------------------------------------------

void OnePoleLowPass::SetCutoff(float hz) {
  a_ = LowPassCoefficient(hz);
  b_ = 1.0f - a_;
}
void OnePoleHighPass::SetCutoff(float hz) {
  a_ = LowPassCoefficient(hz);
  b_ = 1.0f - a_;
}
bool OnePoleHighPass::SameState(const OnePoleHighPass& o) const {
  // The state is compared by its bits, so 0.0 and -0.0 count as different. The coefficients are
  // compared as numbers.
  return std::memcmp(&lp_, &o.lp_, sizeof lp_) == 0 && a_ == o.a_ && b_ == o.b_;
}

// ---- Envelope ------------------------------------------------------------------------------

Envelope Envelope::Pluck(float attack, float timeConstant) {
  // Sustain, release and hold keep their defaults; Length and the segments of a pluck do not use
  // them.
  Envelope e;
  e.pluck = true;
  e.attack = attack;
  e.decay = timeConstant;
  return e;
}

// Only the sustain level is limited here. Negative times are accepted and treated as zero or a
// tiny minimum where Length and VoiceStream use them.
Envelope Envelope::Adsr(float attack, float decay, float sustain, float release, float hold) {
  Envelope e;
  e.pluck = false;
  e.attack = attack;
  e.decay = decay;
  e.sustain = std::clamp(sustain, 0.0f, 1.0f);
  e.release = release;
  e.hold = hold;
  return e;
}

float Envelope::Length() const {
  // Decay to -60 dB takes about 6.9 time constants: attack 0.002 s and time constant 0.1 s give
  // 0.002 + 0.691 + 0.003, about 0.696 s.
  if (pluck) return std::max(attack, 0.0f) + std::max(decay, 0.0f) * kLn1000 + kEndFadeSeconds;
  // Attack and decay add nothing because they run inside the hold, which counts from the start of
  // the note.
  return std::max(hold, 0.0f) + std::max(release, 0.0f) + kEndFadeSeconds;
}

// ---- MixBuffer -----------------------------------------------------------------------------

std::size_t MixBuffer::FramesFor(float seconds) {
  return static_cast<std::size_t>(std::max(0.0f, seconds) * kSr + 0.5f);
}

MixBuffer::MixBuffer(float seconds, bool circular) : data_(2 * FramesFor(seconds), 0.0f), circular_(circular) {}

// Sets the size as a frame count directly, avoiding the rounding of a trip through float seconds.
MixBuffer MixBuffer::OfFrames(std::size_t frames, bool circular) {
  MixBuffer b(0.0f, circular);
  b.data_.assign(2 * frames, 0.0f);
  return b;
}

std::size_t MixBuffer::Wrap(std::size_t frame) const {
  const std::size_t n = Frames();
  // An empty buffer gives 0, since a modulo by zero is undefined.
  return n ? frame % n : 0;
}

// ---- VoiceStream ---------------------------------------------------------------------------

std::size_t VoiceStartFrame(const Voice& v) {
  // A negative start is moved to frame 0; the voice is then played from its beginning, not cut.
  return static_cast<std::size_t>(std::lround(std::max(0.0f, v.start) * kSr));
}

VoiceStream::VoiceStream(const Voice& v) {
  VoicePlan& p = plan_;
  // The plan's length stays 0, so the stream is Done at once and Render adds nothing.
  if (v.gain == 0.0f) return;
  p.length = std::lround(v.env.Length() * kSr);
  if (p.length <= 0) {
    p.length = 0;
    return;
  }
  p.wave = v.wave;
  p.hz = std::max(0.0f, v.hz);
  if (v.endHz > 0.0f && v.glideSeconds > 0.0f && v.hz > 0.0f) {
    p.glideFrames = std::max(1L, std::lround(v.glideSeconds * kSr));
    // Per-sample factor that, applied glideFrames times, takes hz to endHz: an octave up over 4410
    // frames is 2^(1/4410), about 1.000157. It is a double because rounding errors build up over
    // thousands of multiplications.
    p.glideRatio = std::pow(static_cast<double>(v.endHz) / v.hz, 1.0 / static_cast<double>(p.glideFrames));
  }

  // Envelope rates.
  const Envelope& e = v.env;
  p.pluck = e.pluck;
  // A negative attack becomes 0, which starts the envelope at full level further down.
  p.attackFrames = std::max(0L, std::lround(e.attack * kSr));
  p.holdFrames = e.pluck ? p.length : std::lround(std::max(0.0f, e.hold) * kSr);
  // A pluck falls by a factor e per `decay` seconds. The other envelope covers three time
  // constants in that time, leaving e^-3, about 5 %, of the way to sustain. The 1e-4 s floor
  // avoids dividing by zero.
  p.decayK = e.pluck ? std::exp(-1.0f / (std::max(e.decay, 1e-4f) * kSr))
                     : std::exp(-3.0f / (std::max(e.decay, 1e-4f) * kSr));
  // Chosen so the sustain level maps onto itself: with sustain 0.5 and decayK 0.999, 0.5 * 0.999 +
  // 0.0005 is 0.5 again.
  p.sustainStep = e.sustain * (1.0f - p.decayK);
  p.releaseK = std::exp(-kLn1000 / (std::max(e.release, 1e-4f) * kSr));
  p.fadeFrames = std::max(1L, std::lround(kEndFadeSeconds * kSr));

  p.useLp = v.lowpassHz > 0.0f;
  p.twoPole = v.lowpassStages >= 2;
  p.cutoff = v.lowpassHz;
  // This ratio is applied once per control period, not per sample. From 4000 to 1000 Hz over 3200
  // frames it is 0.25^(1/100), about 0.986, so the cutoff nears its end value as the voice
  // finishes.
  if (p.useLp && v.lowpassEndHz > 0.0f)
    p.cutoffRatio = std::pow(static_cast<double>(v.lowpassEndHz) / v.lowpassHz,
                             static_cast<double>(kControlPeriod) / static_cast<double>(p.length));
  p.useHp = v.highpassHz > 0.0f;
  p.hpHz = v.highpassHz;
  p.duty = v.duty;
  p.dutyLfo = v.wave == Wave::Square && v.dutyLfoHz > 0.0f && v.dutyLfoDepth > 0.0f;
  p.dutyLfoHz = v.dutyLfoHz;
  p.dutyLfoDepth = v.dutyLfoDepth;
  // Keeps the fractional part, so -0.25 becomes 0.75.
  p.phase = v.phase - std::floor(v.phase);
  p.seed = v.seed;

  // Equal-power pan, unity in both channels at the centre.
  const double angle = (std::clamp(v.pan, -1.0f, 1.0f) + 1.0f) * (kTwoPi / 8.0);
  // At the centre the angle is 45 degrees and both factors are 1. Hard left gives sqrt(2) on the
  // left and 0 on the right, so a panned voice can peak about 3 dB higher in one channel than a
  // centred one.
  p.gl = static_cast<float>(std::cos(angle) * std::sqrt(2.0)) * v.gain;
  p.gr = static_cast<float>(std::sin(angle) * std::sqrt(2.0)) * v.gain;

  // Starting state.
  noise_ = NoiseSource(p.seed);
  cutoff_ = p.cutoff;
  if (p.useLp) {
    lp1_.SetCutoff(static_cast<float>(cutoff_));
    lp2_.SetCutoff(static_cast<float>(cutoff_));
  }
  if (p.useHp) hp_.SetCutoff(p.hpHz);
  // Phase and increment in single precision: wrapped to 0..1 they keep the pitch to a
  // fraction of a cent and the phase noise far below 16 bits.
  phase_ = static_cast<float>(p.phase);
  hz_ = p.hz;
  dt_ = static_cast<float>(std::clamp(hz_ / kSampleRate, 0.0, 0.5));
  invDt_ = dt_ > 0 ? 1.0f / dt_ : 0.0f;
  duty_ = std::clamp(p.duty, 0.05f, 0.95f);

  // The envelope as segments over which level = level * mul + add: a linear attack, then
  // exponential decay towards the sustain level (or towards zero for a pluck), then release.
  const long releaseAt = p.pluck ? p.length : p.holdFrames;
  if (p.attackFrames > 0) {
    // The level starts at 0 and gains 1/attackFrames per frame. If the hold ends first the segment
    // is cut there, and the release goes on from the level reached: attack 100 with hold 50
    // releases from 0.5.
    segments_[count_++] = {std::min(p.attackFrames, releaseAt), 1.0f, 1.0f / static_cast<float>(p.attackFrames)};
  } else {
    level_ = 1.0f;
  }
  if (p.pluck) {
    segments_[count_++] = {p.length, p.decayK, 0.0f};
  } else {
    // Left out when the hold ends within the attack. At most three segments are made, which is the
    // size of the array.
    if (releaseAt > p.attackFrames) segments_[count_++] = {releaseAt, p.decayK, p.sustainStep};
    segments_[count_++] = {p.length, p.releaseK, 0.0f};
  }
}

long VoiceStream::Render(float* out, long frames) {
  // Choosing the wave here, outside the loops, gives each wave its own compiled loop with no
  // branch on the wave per sample.
  switch (plan_.wave) {
    case Wave::Sine: return RenderAs<Wave::Sine>(out, frames);
    case Wave::Triangle: return RenderAs<Wave::Triangle>(out, frames);
    case Wave::Square: return RenderAs<Wave::Square>(out, frames);
    case Wave::Saw: return RenderAs<Wave::Saw>(out, frames);
    case Wave::Noise: return RenderAs<Wave::Noise>(out, frames);
  }
  return 0;
}

template <Wave W>
long VoiceStream::RenderAs(float* out, long frames) {
  const VoicePlan& p = plan_;
  // Positions count from the voice's own start. A negative frame count is treated as 0, and
  // nothing runs past the voice's length.
  const long stop = std::min(p.length, i_ + std::max(0L, frames));
  const long first = i_;
  // The running state in locals for the loops, written back at the end.
  long i = i_;
  // Local copies let the compiler keep the state in registers; stores through the float pointer
  // `out` might otherwise alias the float members.
  int seg = seg_;
  float level = level_, phase = phase_, dt = dt_, invDt = invDt_, duty = duty_;
  double hz = hz_, cutoff = cutoff_;
  OnePoleLowPass lp1 = lp1_, lp2 = lp2_;
  OnePoleHighPass hp = hp_;
  NoiseSource noise = noise_;
  // Samples are made in blocks, then faded at the very end and added to the output in
  // separate tight loops, away from the oscillator's and filters' dependency chains.
  constexpr int kBlock = 256;
  float block[kBlock];
  while (i < stop) {
    int filled = 0;
    const long blockStart = i;
    // One pass adds at most kControlPeriod samples, so starting only while 224 or fewer are filled
    // cannot overrun the 256 in the block.
    while (i < stop && filled <= kBlock - kControlPeriod) {
      // Slow controls, every kControlPeriod samples counted from the voice's start (so
      // where a piece ends does not move them).
      if (i > 0 && (i & (kControlPeriod - 1)) == 0) {
        if (p.dutyLfo)
          duty = std::clamp(p.duty + p.dutyLfoDepth * static_cast<float>(std::sin(kTwoPi * p.dutyLfoHz * i / kSr)),
                            0.05f, 0.95f);
        if (p.useLp && p.cutoffRatio != 1.0) {
          // The sweep builds on the double-precision cutoff; only the value handed to the filters
          // is rounded to float.
          cutoff *= p.cutoffRatio;
          lp1.SetCutoff(static_cast<float>(cutoff));
          lp2.SetCutoff(static_cast<float>(cutoff));
        }
      }
      while (seg < count_ - 1 && i >= segments_[seg].end) ++seg;
      // The run stops at whichever comes first: the end of the request, the next control update or
      // the end of the envelope segment. So mul and add stay constant inside it, and i + 1
      // guarantees progress.
      const long end = std::min({stop, (i / kControlPeriod + 1) * kControlPeriod, std::max(segments_[seg].end, i + 1)});
      const float mul = segments_[seg].mul, add = segments_[seg].add;
      for (; i < end; ++i) {
        // The level moves before it is used, so the first attack sample is already 1/attackFrames
        // and the last one reaches 1.
        level = level * mul + add;
        float s = WaveSample<W>(phase, dt, invDt, duty, noise);
        phase += dt;
        if (phase >= 1.0f) phase -= 1.0f;
        // After the glide the last step size simply stays in force. Only dt is limited to half a
        // cycle; hz itself keeps its unclamped value, so the glide's course is not bent by the
        // limit.
        if (i < p.glideFrames) {
          hz *= p.glideRatio;
          dt = static_cast<float>(std::clamp(hz / kSampleRate, 0.0, 0.5));
          invDt = dt > 0 ? 1.0f / dt : 0.0f;
        }
        if (p.useLp) {
          s = lp1.Process(s);
          if (p.twoPole) s = lp2.Process(s);
        }
        if (p.useHp) s = hp.Process(s);
        // The envelope comes after the filters, so whatever the filters still ring with is faded
        // along with the voice.
        block[filled++] = s * level;
      }
    }
    // The end fade is 132 frames at this rate. Its factor runs from 132/132 down to 1/132 on the
    // last frame, so the next step would be zero.
    const long fadeFrom = p.length - p.fadeFrames;
    for (int k = std::max(0, static_cast<int>(fadeFrom - blockStart)); k < filled; ++k)
      block[k] *= static_cast<float>(p.length - (blockStart + k)) / static_cast<float>(p.fadeFrames);
    if (out) {
      // `out` points at this call's first frame, not at the voice's start, hence the offset from
      // `first`.
      float* o = out + 2 * (blockStart - first);
      for (int k = 0; k < filled; ++k) {
        o[2 * k] += block[k] * p.gl;
        o[2 * k + 1] += block[k] * p.gr;
      }
    }
  }
  i_ = i, seg_ = seg, level_ = level, phase_ = phase, dt_ = dt, invDt_ = invDt, duty_ = duty;
  hz_ = hz, cutoff_ = cutoff, lp1_ = lp1, lp2_ = lp2, hp_ = hp, noise_ = noise;
  return stop > first ? stop - first : 0;
}

// Compares what RenderLanes reads from its first voice alone: length, fade, glide length, filter
// layout, position and segment ends. Pitch, gain, cutoff, duty and seed may differ, since each
// lane keeps its own. Any further value shared between lanes has to be compared here too.
bool VoiceStream::RunsWith(const VoiceStream& o) const {
  const VoicePlan &a = plan_, &b = o.plan_;
  if (a.wave != b.wave || a.length != b.length || a.fadeFrames != b.fadeFrames || a.glideFrames != b.glideFrames ||
      a.useLp != b.useLp || a.twoPole != b.twoPole || a.useHp != b.useHp || i_ != o.i_ || seg_ != o.seg_ ||
      count_ != o.count_)
    return false;
  for (int k = 0; k < count_; ++k)
    if (segments_[k].end != o.segments_[k].end) return false;
  return true;
}

// Looks for four neighbouring voices that match; otherwise it renders one and tries again from the
// next, so the order of addition is kept. Six matching voices run as four side by side, then two
// singly. The pointers in a group must be distinct, as the lanes load their state before any is
// written back.
void VoiceStream::RenderEach(VoiceStream* const* voices, std::size_t count, float* out, long frames) {
  constexpr int kLanes = 4;
  std::size_t k = 0;
  while (k < count) {
    bool together = k + kLanes <= count;
    for (int l = 1; together && l < kLanes; ++l) together = voices[k]->RunsWith(*voices[k + static_cast<std::size_t>(l)]);
    if (!together) {
      voices[k++]->Render(out, frames);
      continue;
    }
    switch (voices[k]->plan_.wave) {
      case Wave::Sine: RenderLanes<Wave::Sine, kLanes>(voices + k, out, frames); break;
      case Wave::Triangle: RenderLanes<Wave::Triangle, kLanes>(voices + k, out, frames); break;
      case Wave::Square: RenderLanes<Wave::Square, kLanes>(voices + k, out, frames); break;
      case Wave::Saw: RenderLanes<Wave::Saw, kLanes>(voices + k, out, frames); break;
      case Wave::Noise: RenderLanes<Wave::Noise, kLanes>(voices + k, out, frames); break;
    }
    k += kLanes;
  }
}

// RenderAs for N voices at once: each lane does exactly what RenderAs does for its voice,
// and the lanes' samples are added frame by frame in voice order.
template <Wave W, int N>
void VoiceStream::RenderLanes(VoiceStream* const* v, float* out, long frames) {
  // The first voice supplies the position, segment index and timing for the whole group, which
  // RunsWith has shown to be equal.
  VoiceStream& v0 = *v[0];
  const VoicePlan& p0 = v0.plan_;
  const long stop = std::min(p0.length, v0.i_ + std::max(0L, frames));
  const long first = v0.i_;
  long i = v0.i_;
  int seg = v0.seg_;
  const VoicePlan* p[N];
  float level[N], phase[N], dt[N], invDt[N], duty[N];
  double hz[N], cutoff[N];
  OnePoleLowPass lp1[N], lp2[N];
  OnePoleHighPass hp[N];
  NoiseSource noise[N];
  for (int l = 0; l < N; ++l) {
    const VoiceStream& s = *v[l];
    p[l] = &s.plan_;
    level[l] = s.level_, phase[l] = s.phase_, dt[l] = s.dt_, invDt[l] = s.invDt_, duty[l] = s.duty_;
    hz[l] = s.hz_, cutoff[l] = s.cutoff_, lp1[l] = s.lp1_, lp2[l] = s.lp2_, hp[l] = s.hp_, noise[l] = s.noise_;
  }
  const bool useLp = p0.useLp, twoPole = p0.twoPole, useHp = p0.useHp;
  const long glideFrames = p0.glideFrames;
  constexpr int kBlock = 256;
  float block[N][kBlock];
  while (i < stop) {
    int filled = 0;
    const long blockStart = i;
    while (i < stop && filled <= kBlock - kControlPeriod) {
      if (i > 0 && (i & (kControlPeriod - 1)) == 0) {
        for (int l = 0; l < N; ++l) {
          const VoicePlan& q = *p[l];
          if (q.dutyLfo)
            duty[l] = std::clamp(q.duty + q.dutyLfoDepth * static_cast<float>(std::sin(kTwoPi * q.dutyLfoHz * i / kSr)),
                                 0.05f, 0.95f);
          if (q.useLp && q.cutoffRatio != 1.0) {
            cutoff[l] *= q.cutoffRatio;
            lp1[l].SetCutoff(static_cast<float>(cutoff[l]));
            lp2[l].SetCutoff(static_cast<float>(cutoff[l]));
          }
        }
      }
      while (seg < v0.count_ - 1 && i >= v0.segments_[seg].end) ++seg;
      const long end =
          std::min({stop, (i / kControlPeriod + 1) * kControlPeriod, std::max(v0.segments_[seg].end, i + 1)});
      float mul[N], add[N];
      // Segment ends agree across the lanes but slopes need not, for example with different
      // sustain levels, so each lane takes its own factors.
      for (int l = 0; l < N; ++l) mul[l] = v[l]->segments_[seg].mul, add[l] = v[l]->segments_[seg].add;
      for (; i < end; ++i) {
#pragma GCC unroll 4
        for (int l = 0; l < N; ++l) {
          level[l] = level[l] * mul[l] + add[l];
          float s = WaveSample<W>(phase[l], dt[l], invDt[l], duty[l], noise[l]);
          phase[l] += dt[l];
          if (phase[l] >= 1.0f) phase[l] -= 1.0f;
          if (i < glideFrames) {
            hz[l] *= p[l]->glideRatio;
            dt[l] = static_cast<float>(std::clamp(hz[l] / kSampleRate, 0.0, 0.5));
            invDt[l] = dt[l] > 0 ? 1.0f / dt[l] : 0.0f;
          }
          if (useLp) {
            s = lp1[l].Process(s);
            if (twoPole) s = lp2[l].Process(s);
          }
          if (useHp) s = hp[l].Process(s);
          block[l][filled] = s * level[l];
        }
        // Advances once per frame, after the lanes have written their sample at the same index.
        ++filled;
      }
    }
    const long fadeFrom = p0.length - p0.fadeFrames;
    for (int k = std::max(0, static_cast<int>(fadeFrom - blockStart)); k < filled; ++k) {
      const float fade = static_cast<float>(p0.length - (blockStart + k)) / static_cast<float>(p0.fadeFrames);
      for (int l = 0; l < N; ++l) block[l][k] *= fade;
    }
    if (out) {
      float* o = out + 2 * (blockStart - first);
      for (int k = 0; k < filled; ++k) {
        // Sums the lanes in voice order on top of what is already there. Float addition depends on
        // order, so swapping the loops' roles or adding the lanes together first could change the
        // last bits.
        float left = o[2 * k], right = o[2 * k + 1];
        for (int l = 0; l < N; ++l) {
          left += block[l][k] * p[l]->gl;
          right += block[l][k] * p[l]->gr;
        }
        o[2 * k] = left, o[2 * k + 1] = right;
      }
    }
  }
  // Position and segment are common to the lanes and stored in each stream, so any of them can
  // later be rendered alone.
  for (int l = 0; l < N; ++l) {
    VoiceStream& s = *v[l];
    s.i_ = i, s.seg_ = seg, s.level_ = level[l], s.phase_ = phase[l], s.dt_ = dt[l], s.invDt_ = invDt[l];
    s.duty_ = duty[l], s.hz_ = hz[l], s.cutoff_ = cutoff[l], s.lp1_ = lp1[l], s.lp2_ = lp2[l], s.hp_ = hp[l];
    s.noise_ = noise[l];
  }
}

// ---- EchoLine ------------------------------------------------------------------------------

EchoLine::EchoLine(std::size_t delayFrames, float feedback, float wet)
    : ring_(2 * std::max<std::size_t>(1, delayFrames), 0.0f),
      delay_(std::max<std::size_t>(1, delayFrames)),
      feedback_(feedback),
      wet_(wet) {}

// The repeats: w[i] = feedback * (x + w)[i - delay], channels crossed; the ring holds x + w
// of the last `delay` frames.
void EchoLine::Warm(const float* in, std::size_t frames) {
  for (std::size_t i = 0; i < frames; ++i) {
    // The slot about to be overwritten holds the frame from `delay_` frames ago. Both sides are
    // read before either is replaced, because they cross over. A left-only 1 with feedback 0.5
    // returns as 0.5 on the right, then 0.25 on the left.
    float* r = &ring_[2 * slot_];
    const float wl = feedback_ * r[1];
    const float wr = feedback_ * r[0];
    r[0] = in[2 * i] + wl;
    r[1] = in[2 * i + 1] + wr;
    if (++slot_ == delay_) slot_ = 0;
  }
}

void EchoLine::Process(float* d, std::size_t frames) {
  for (std::size_t i = 0; i < frames; ++i) {
    float* r = &ring_[2 * slot_];
    const float wl = feedback_ * r[1];
    const float wr = feedback_ * r[0];
    const float xl = d[2 * i], xr = d[2 * i + 1];
    r[0] = xl + wl;
    r[1] = xr + wr;
    // `wet` scales only what is heard. The ring keeps the unscaled repeats, so the loudness of the
    // echo does not alter how fast it dies away.
    d[2 * i] = xl + wet_ * wl;
    d[2 * i + 1] = xr + wet_ * wr;
    if (++slot_ == delay_) slot_ = 0;
  }
}

// ---- MixBuffer voices ----------------------------------------------------------------------

void MixBuffer::AddVoice(const Voice& v) {
  const std::size_t frames = Frames();
  if (frames == 0 || v.gain == 0.0f) return;
  VoiceStream voice(v);
  if (voice.Length() <= 0) return;
  std::size_t f = VoiceStartFrame(v);
  if (circular_) {
    f = Wrap(f);
  } else if (f >= frames) {
    return;
  }
  // A one-shot buffer cuts the voice at its end; a circular one wraps it round to the start.
  long left = circular_ ? voice.Length() : std::min<long>(voice.Length(), static_cast<long>(frames - f));
  // Each pass runs to the buffer's end at most, and the stream resumes where it stopped. In a
  // circular buffer of 1000 frames, a 2300-frame voice starting at 900 is added in pieces of 100,
  // 1000, 1000 and 200.
  while (left > 0) {
    const long span = std::min<long>(left, static_cast<long>(frames - f));
    voice.Render(data_.data() + 2 * f, span);
    left -= span;
    f += static_cast<std::size_t>(span);
    if (f == frames) f = 0;
  }
}

void MixBuffer::Mix(const MixBuffer& other, float gain, std::size_t at) {
  const std::size_t n = Frames();
  if (n == 0) return;
  std::size_t f = circular_ ? Wrap(at) : at;
  const float* s = other.data_.data();
  for (std::size_t i = 0; i < other.Frames(); ++i) {
    // A one-shot buffer drops what falls beyond its end, including everything when `at` is already
    // past it. A circular one goes back to frame 0, as often as `other` needs.
    if (f >= n) {
      if (!circular_) break;
      f = 0;
    }
    data_[2 * f] += s[2 * i] * gain;
    data_[2 * f + 1] += s[2 * i + 1] * gain;
    ++f;
  }
}

void MixBuffer::Echo(float delaySeconds, float feedback, float wet) {
  const std::size_t n = Frames();
  const std::size_t delay = static_cast<std::size_t>(std::lround(std::max(0.0f, delaySeconds) * kSr));
  // A delay as long as the buffer or longer leaves the samples unchanged, also in a circular
  // buffer.
  if (n == 0 || delay == 0 || delay >= n || feedback <= 0.0f) return;
  EchoLine echo(delay, feedback, wet);
  if (circular_) {
    // Run up to the end of the loop first (without writing, round the loop as often as it
    // takes) so that the repeats ringing over the end are there at the start. Each lap of
    // the ring is `feedback` quieter; 40 laps are below anything 16 bits can hold.
    const std::size_t warm = EchoWarmFrames(delay);
    // Picks the start so that the warm-up ends exactly at the loop's end. With n = 1000 and a
    // delay of 30, warm is 1200 and from is 800: the spans are 200 and 1000. The outer modulo
    // turns n into 0 when warm is a multiple of n.
    std::size_t from = (n - warm % n) % n;
    for (std::size_t left = warm; left > 0;) {
      const std::size_t span = std::min(left, n - from);
      echo.Warm(data_.data() + 2 * from, span);
      left -= span;
      from = 0;
    }
  }
  // Has to follow the warm-up, which must read the samples before the echo is written over them.
  echo.Process(data_.data(), n);
}

void MixBuffer::HighPass(float hz) {
  const std::size_t n = Frames();
  if (n == 0) return;
  // Each channel needs a filter of its own, since the memory of one side must not leak into the
  // other.
  OnePoleHighPass l, r;
  l.SetCutoff(hz);
  r.SetCutoff(hz);
  // Circular: running over the end of the loop first brings the filters to the state they
  // have at the loop's start in steady play, so the end of the output joins its start. The
  // filters forget in milliseconds, so the last two seconds are plenty.
  if (circular_) {
    const std::size_t warm = std::min(n, static_cast<std::size_t>(2 * kSampleRate));
    // The results are dropped; only the filters' memory matters. This must come before the loop
    // below overwrites the same samples.
    for (std::size_t i = n - warm; i < n; ++i) {
      l.Process(data_[2 * i]);
      r.Process(data_[2 * i + 1]);
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    data_[2 * i] = l.Process(data_[2 * i]);
    data_[2 * i + 1] = r.Process(data_[2 * i + 1]);
  }
}

void MixBuffer::FadeOut(float seconds) {
  const std::size_t n = Frames();
  const std::size_t fade = std::min(n, static_cast<std::size_t>(std::max(0.0f, seconds) * kSr));
  for (std::size_t i = 0; i < fade; ++i) {
    // Counts back from the end, so the very last frame gets 0: a fade of 4 frames has gains 0.75,
    // 0.5, 0.25 and 0. A fade longer than the buffer covers all of it.
    const float g = static_cast<float>(i) / static_cast<float>(fade);
    data_[2 * (n - 1 - i)] *= g;
    data_[2 * (n - 1 - i) + 1] *= g;
  }
}

void MixBuffer::Scale(float gain) {
  for (float& x : data_) x *= gain;
}

float MixBuffer::Peak() const {
  float p = 0.0f;
  for (float x : data_) p = std::max(p, std::abs(x));
  return p;
}

// The mean runs over the samples of both channels together, summed in double because many small
// squares added to a large float total would be lost.
float MixBuffer::Rms() const {
  if (data_.empty()) return 0.0f;
  double sum = 0.0;
  for (float x : data_) sum += static_cast<double>(x) * x;
  return static_cast<float>(std::sqrt(sum / static_cast<double>(data_.size())));
}

void MixBuffer::NormalizePeak(float db) {
  const float p = Peak();
  // A silent buffer is left alone, which avoids dividing by zero.
  if (p > 0.0f) Scale(DbToGain(db) / p);
}

float SoftLimitSample(float x, float ceiling, float knee) {
  const float a = std::abs(x);
  const float k = knee * ceiling;
  if (a <= k) return x;
  const float range = ceiling - k;
  // The curve leaves the knee with slope 1, so there is no kink where it joins the straight part.
  // With ceiling 1 and knee 0.8, an input of 1.0 gives 0.8 + 0.2 * tanh(1), about 0.952.
  const float y = k + range * std::tanh((a - k) / range);
  return x < 0 ? -y : y;
}

void MixBuffer::SoftLimit(float ceiling, float knee) {
  for (float& x : data_) x = SoftLimitSample(x, ceiling, knee);
}

void MixBuffer::Master(float peakDb, float driveDb) {
  // The high-pass goes first because removing an offset changes the peak that the next step
  // measures. With peakDb -1 and driveDb 1.5 the peak is raised to about 1.059, and the limiter
  // then brings it to about 0.884, under the ceiling of 0.891.
  HighPass(20.0f);
  NormalizePeak(peakDb + driveDb);
  SoftLimit(DbToGain(peakDb));
  // The high-pass leaves a tiny tail; close a one-shot on zero.
  if (!circular_) FadeOut(kEndFadeSeconds);
}

AudioClip MixBuffer::ToClip(std::string name) const {
  AudioClip clip;
  clip.name = std::move(name);
  clip.sampleRate = kSampleRate;
  clip.channels = 2;
  clip.samples.resize(data_.size());
  // Samples beyond full scale are clamped in the conversion. The buffer itself is not changed and
  // can still be worked on afterwards.
  for (std::size_t i = 0; i < data_.size(); ++i) clip.samples[i] = ToPcm16(data_[i]);
  return clip;
}

}  // namespace platform::synth
