// The synthesiser and the game's sound library: levels without clipping, durations, exact
// repeatability, and the loop seam (a circular buffer must sound exactly like one period of
// the same material played over and over).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "audio/SoundLibrary.h"
#include "platform/audio/LoopScore.h"
#include "platform/audio/Synth.h"

using namespace platform;
using namespace platform::synth;

namespace {

double PeakDb(const AudioClip& c) {
  int peak = 0;
  for (std::int16_t s : c.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  return 20.0 * std::log10(peak / 32768.0);
}

// Mono sum of frame i.
double Mono(const AudioClip& c, std::size_t i) { return (c.samples[2 * i] + c.samples[2 * i + 1]) / 65536.0; }

// A few voices with noise, glides, filters and long tails, for the buffer-level tests.
void AddTestVoices(MixBuffer& b, float offset) {
  Voice pad;
  pad.wave = Wave::Square;
  pad.start = offset;
  pad.hz = 220;
  pad.dutyLfoHz = 0.5f;
  pad.dutyLfoDepth = 0.2f;
  pad.env = Envelope::Adsr(0.05f, 0.1f, 0.6f, 0.2f, 0.3f);
  pad.lowpassHz = 1500;
  pad.lowpassStages = 2;
  b.AddVoice(pad);
  Voice hiss;
  hiss.wave = Wave::Noise;
  hiss.start = offset + 0.1f;
  hiss.env = Envelope::Pluck(0.01f, 0.05f);
  hiss.highpassHz = 3000;
  hiss.seed = 9;
  hiss.pan = 0.7f;
  b.AddVoice(hiss);
  Voice drop;
  drop.wave = Wave::Saw;
  drop.start = offset + 0.05f;
  drop.hz = 900;
  drop.endHz = 300;
  drop.glideSeconds = 0.2f;
  drop.env = Envelope::Pluck(0.002f, 0.08f);
  drop.pan = -0.5f;
  b.AddVoice(drop);
}

float MaxDiff(const float* a, const float* b, std::size_t n) {
  float m = 0;
  for (std::size_t i = 0; i < n; ++i) m = std::max(m, std::abs(a[i] - b[i]));
  return m;
}

}  // namespace

TEST(Synth, NoteHelpersAndSoftLimiter) {
  EXPECT_NEAR(MidiToHz(69), 440.0f, 1e-3f);
  EXPECT_NEAR(MidiToHz(60), 261.626f, 1e-2f);
  EXPECT_NEAR(MidiToHz(81), 880.0f, 1e-2f);
  EXPECT_NEAR(DbToGain(-6.0206f), 0.5f, 1e-4f);
  // The limiter is the identity below the knee, monotonic above it, and never passes the
  // ceiling however hard it is driven.
  const float ceiling = 0.7f;
  float last = 0;
  for (float x : {0.0f, 0.3f, 0.55f, 0.56f, 0.6f, 0.7f, 1.0f, 2.0f, 10.0f, 1e6f}) {
    const float y = SoftLimitSample(x, ceiling);
    if (x <= 0.8f * ceiling) {
      EXPECT_EQ(y, x);
    }
    EXPECT_GE(y, last) << x;
    EXPECT_LE(y, ceiling) << x;
    EXPECT_EQ(SoftLimitSample(-x, ceiling), -y);
    last = y;
  }
}

TEST(Synth, EnvelopesLastTheirLengthAndEndOnZero) {
  struct Case {
    Envelope env;
    float sustainCheckAt;  // < 0: none
  };
  const Case cases[] = {
      {Envelope::Pluck(0.005f, 0.1f), -1},
      {Envelope::Adsr(0.02f, 0.05f, 0.5f, 0.3f, 0.4f), 0.3f},
      {Envelope::Adsr(0.2f, 0.05f, 0.5f, 0.1f, 0.05f), -1},  // released during the attack
  };
  for (const Case& c : cases) {
    MixBuffer b(2.0f);
    Voice v;
    v.start = 0.25f;
    v.hz = 100;
    v.env = c.env;
    b.AddVoice(v);
    std::size_t last = 0;
    for (std::size_t i = 0; i < b.Frames(); ++i)
      if (b.Data()[2 * i] != 0.0f) last = i;
    const double expectedEnd = (0.25 + c.env.Length()) * kSampleRate;
    EXPECT_NEAR(static_cast<double>(last), expectedEnd, 2.0);
    EXPECT_LT(std::abs(b.Data()[2 * last]), 1e-3f);  // faded, not cut
    if (c.sustainCheckAt >= 0) {
      // Over one period of the sine around the check point the peak is the sustain level.
      const auto from = static_cast<std::size_t>((0.25f + c.sustainCheckAt) * kSampleRate);
      float peak = 0;
      for (std::size_t i = from; i < from + 441; ++i) peak = std::max(peak, std::abs(b.Data()[2 * i]));
      EXPECT_NEAR(peak, c.env.sustain, 0.02f);
    }
  }
}

TEST(Synth, OscillatorsPlayTheirPitchWithoutDc) {
  for (Wave w : {Wave::Sine, Wave::Triangle, Wave::Square, Wave::Saw}) {
    Oscillator osc(w);
    osc.SetDuty(0.3f);
    int crossings = 0;
    double sum = 0;
    float prev = osc.Next(441.0f);
    for (int i = 1; i < kSampleRate; ++i) {
      const float x = osc.Next(441.0f);
      if ((prev < 0) != (x < 0)) ++crossings;
      sum += x;
      prev = x;
    }
    EXPECT_NEAR(crossings, 882, 4) << static_cast<int>(w);
    EXPECT_NEAR(sum / kSampleRate, 0.0, 2e-3) << static_cast<int>(w);
  }
}

// One period rendered circularly must equal the steady state of the same voices rendered
// over many periods: that is what makes the loop seamless.
TEST(Synth, CircularBufferEqualsEndlessRepetition) {
  const std::size_t period = 22050;  // 0.5 s; the voices ring well past it
  MixBuffer loop = MixBuffer::OfFrames(period, true);
  AddTestVoices(loop, 0.3f);  // starts near the end, so most of it wraps
  loop.Echo(0.11f, 0.4f, 0.5f);
  loop.HighPass(40.0f);

  const int repeats = 8;
  MixBuffer line = MixBuffer::OfFrames(period * repeats);
  for (int r = 0; r < repeats; ++r) AddTestVoices(line, 0.3f + 0.5f * static_cast<float>(r));
  line.Echo(0.11f, 0.4f, 0.5f);
  line.HighPass(40.0f);

  const float* steady = line.Data() + 2 * period * (repeats - 2);  // a period far from the start
  EXPECT_LT(MaxDiff(loop.Data(), steady, 2 * period), 1e-4f);
  EXPECT_GT(loop.Peak(), 0.1f);
}

TEST(Synth, FinishedOneShotPeaksAtTheTargetAndNeverClips) {
  MixBuffer b(1.0f);
  AddTestVoices(b, 0.0f);
  b.Scale(40.0f);  // far too loud before mastering
  b.Master(-3.0f);
  const AudioClip clip = b.ToClip("test");
  EXPECT_EQ(clip.name, "test");
  EXPECT_EQ(clip.sampleRate, 44100);
  EXPECT_EQ(clip.channels, 2);
  EXPECT_NEAR(clip.Seconds(), 1.0f, 1e-4f);
  EXPECT_LE(PeakDb(clip), -3.0);
  EXPECT_GT(PeakDb(clip), -3.5);
  EXPECT_EQ(clip.samples.back(), 0);
}

// ---- loops rendered in blocks ---------------------------------------------------------------

namespace {

// A loop written once and built both ways: as whole circular buffers (the reference) and as
// a LoopScore rendered in blocks.
struct LoopCase {
  const char* name;
  std::size_t frames;
  float echoSeconds;  // 0: no echo
};

Voice TestVoice(Wave wave, float start, float hz, Envelope env, float pan) {
  Voice v;
  v.wave = wave;
  v.start = start;
  v.hz = hz;
  v.env = env;
  v.pan = pan;
  v.gain = 0.3f;
  return v;
}

// Calls add(bus, voice), stack(bus, voices) and group(bus, voices, frames, at) in one order.
template <typename Add, typename Stack, typename Group>
void WriteLoop(float seconds, Add add, Stack stack, Group group) {
  // Plucks all round the loop, the last ones wrapping past its end; noise with filters; a glide.
  for (int k = 0; k < 12; ++k) {
    const float t = seconds * static_cast<float>(k) / 12.0f;
    add(1, TestVoice(k % 2 ? Wave::Triangle : Wave::Sine, t, 300.0f + 40.0f * static_cast<float>(k),
                     Envelope::Pluck(0.003f, 0.01f + 0.003f * static_cast<float>(k)), k % 3 - 1.0f));
  }
  Voice hiss = TestVoice(Wave::Noise, seconds * 0.8f, 0, Envelope::Pluck(0.01f, 0.05f), 0.4f);
  hiss.seed = 5;
  hiss.highpassHz = 2000;
  hiss.lowpassHz = 500;
  hiss.lowpassEndHz = 8000;
  add(1, hiss);
  Voice drop = TestVoice(Wave::Saw, seconds * 0.1f, 900, Envelope::Pluck(0.002f, 0.04f), -0.3f);
  drop.endHz = 200;
  drop.glideSeconds = 0.1f;
  add(0, drop);
  // A chord of four pulse waves that run side by side, one that wraps, and three that cannot.
  auto chord = [&](float at, std::size_t voices) {
    std::vector<Voice> c;
    for (std::size_t n = 0; n < voices; ++n) {
      Voice v = TestVoice(Wave::Square, at, 110.0f * static_cast<float>(n + 2), Envelope::Adsr(0.02f, 0.05f, 0.6f, 0.1f, 0.2f),
                          0.2f * static_cast<float>(n) - 0.3f);
      v.dutyLfoHz = 2.0f + static_cast<float>(n);
      v.dutyLfoDepth = 0.2f;
      v.lowpassHz = 1200;
      v.lowpassStages = 2;
      c.push_back(v);
    }
    return c;
  };
  stack(0, chord(seconds * 0.2f, 4));
  stack(0, chord(seconds * 0.9f, 4));
  stack(0, chord(seconds * 0.5f, 3));
  // A chord summed on its own and used twice, once across the loop's end.
  const std::size_t groupFrames = MixBuffer::FramesFor(0.4f);
  const std::size_t frames = MixBuffer::FramesFor(seconds);
  group(0, chord(0.0f, 4), groupFrames, frames / 3);
  group(0, chord(0.0f, 4), groupFrames, frames - groupFrames / 2);
}

AudioClip ReferenceLoop(const LoopCase& c) {
  const float seconds = static_cast<float>(c.frames) / kSampleRate;
  MixBuffer bus[2] = {MixBuffer::OfFrames(c.frames, true), MixBuffer::OfFrames(c.frames, true)};
  WriteLoop(
      seconds, [&](int b, const Voice& v) { bus[b].AddVoice(v); },
      [&](int b, const std::vector<Voice>& vs) {
        for (const Voice& v : vs) bus[b].AddVoice(v);
      },
      [&](int b, const std::vector<Voice>& vs, std::size_t frames, std::size_t at) {
        MixBuffer g = MixBuffer::OfFrames(frames);
        for (const Voice& v : vs) g.AddVoice(v);
        bus[b].Mix(g, 1.0f, at);
      });
  if (c.echoSeconds > 0) bus[1].Echo(c.echoSeconds, 0.4f, 0.5f);
  bus[0].Mix(bus[1]);
  bus[0].Master(-6.0f);
  return bus[0].ToClip("loop");
}

LoopScore ScoredLoop(const LoopCase& c) {
  const float seconds = static_cast<float>(c.frames) / kSampleRate;
  LoopScore score(c.frames);
  WriteLoop(
      seconds, [&](int b, const Voice& v) { score.AddVoice(b, v); },
      [&](int b, const std::vector<Voice>& vs) { score.AddVoices(b, vs); },
      [&](int b, const std::vector<Voice>& vs, std::size_t frames, std::size_t at) { score.AddGroup(b, vs, frames, at); });
  if (c.echoSeconds > 0) score.SetEcho(c.echoSeconds, 0.4f, 0.5f);
  return score;
}

}  // namespace

// The block renderer gives bit for bit the samples of whole buffers: a loop shorter than the
// echo's warm-up (several laps) and of an odd length, one a few blocks long, one without echo,
// and one long enough for the master's high-pass to settle inside the kept first frames.
TEST(LoopScore, RendersExactlyWhatWholeBuffersGive) {
  const LoopCase cases[] = {
      {"short, odd, echo warmed over several laps", 30001, 0.05f},
      {"a few blocks", 5 * LoopScore::kBlockFrames + 17, 0.02f},
      {"no echo", 20000, 0.0f},
      {"settles inside the head", 200000, 0.13f},
  };
  for (const LoopCase& c : cases) {
    SCOPED_TRACE(c.name);
    const AudioClip want = ReferenceLoop(c);
    const AudioClip got = ScoredLoop(c).Render("loop", -6.0f);
    EXPECT_EQ(got.name, "loop");
    EXPECT_EQ(got.channels, 2);
    EXPECT_EQ(got.sampleRate, kSampleRate);
    ASSERT_EQ(got.samples.size(), want.samples.size());
    std::size_t first = want.samples.size();
    for (std::size_t i = 0; i < want.samples.size() && first == want.samples.size(); ++i)
      if (got.samples[i] != want.samples[i]) first = i;
    EXPECT_EQ(first, want.samples.size()) << "first different sample";
    EXPECT_GT(PeakDb(got), -7.0);
  }
}

// Silence at the loop's start: the high-pass there, left by the loop's end, does not come to
// the state of one started from rest within the kept frames, so the peak pass is made again.
TEST(LoopScore, AQuietStartIsMasteredExactlyToo) {
  const std::size_t frames = 40000;
  Voice v = TestVoice(Wave::Saw, 0.6f, 220, Envelope::Pluck(0.002f, 0.02f), 0.2f);
  MixBuffer a = MixBuffer::OfFrames(frames, true), b = MixBuffer::OfFrames(frames, true);
  a.AddVoice(v);
  a.Mix(b);
  a.Master(-3.0f);
  LoopScore score(frames);
  score.AddVoice(0, v);
  EXPECT_TRUE(score.Render("quiet", -3.0f).samples == a.ToClip("quiet").samples);
}

TEST(LoopScore, AStopEndsTheWorkWithAnEmptyClip) {
  std::atomic<bool> stop{true};
  EXPECT_TRUE(ScoredLoop({"", 30001, 0.05f}).Render("loop", -6.0f, 1.5f, &stop).samples.empty());
}

// ---- the library --------------------------------------------------------------------------

namespace {

std::uint64_t Fnv1a(const std::vector<std::int16_t>& samples) {
  std::uint64_t h = 1469598103934665603ull;
  for (std::int16_t s : samples) {
    h ^= static_cast<std::uint16_t>(s);
    h *= 1099511628211ull;
  }
  return h;
}

}  // namespace

// The samples recorded from the whole-buffer renderer the block renderer replaced (and the
// effects from before their voices were made piece by piece): any change to what the game
// plays shows here.
TEST(SoundLibrary, EveryClipKeepsItsRecordedSamples) {
  static const std::pair<const char*, std::uint64_t> kRecorded[] = {
      {"click", 0x2f124e378ac71d59ull},      {"blockSelect", 0x4a557379cc0aa0e7ull},
      {"blockPlace", 0x82c20effcff280edull}, {"lineClear1", 0x13474e589a14758eull},
      {"lineClear2", 0x82669e0eeb674347ull}, {"lineClear3", 0xf0b9e82149262d4dull},
      {"lineClear4", 0x789077fc2879d783ull}, {"gameOver", 0x78b8a269ae947e6cull},
      {"bestPassed", 0x1fcbb81db4da4e8eull},                {"fanfare", 0x89b24eba64159746ull},
      {"boardClear", 0x917f70ef33382ee4ull},                {"tick", 0xbff61810a792cdcfull},
      {"timeUp", 0x6f81787ea8e008d1ull},                    {"bombBlast", 0x2821641c2a0ccfebull},
      {"praise", 0x288a639779851a85ull},                    {"music", 0xd8c0f70914fffc83ull},
  };
  const auto all = game::SoundLibrary::Get().All();
  ASSERT_EQ(all.size(), std::size(kRecorded));
  for (std::size_t k = 0; k < all.size(); ++k) {
    EXPECT_EQ(all[k]->name, kRecorded[k].first);
    EXPECT_EQ(Fnv1a(all[k]->samples), kRecorded[k].second) << kRecorded[k].first;
  }
  // Made without a work buffer over 1 MB.
  EXPECT_LE(game::MusicScore().LargestWorkBuffer(), 1000000u);
}

TEST(SoundLibrary, EveryClipIsCleanAndAtItsLevel) {
  const game::SoundLibrary& lib = game::SoundLibrary::Get();
  const std::vector<std::string> names = {"click",      "blockSelect", "blockPlace", "lineClear1", "lineClear2",
                                          "lineClear3", "lineClear4",  "gameOver",   "bestPassed", "fanfare",
                                          "boardClear", "tick",        "timeUp",     "bombBlast",  "praise",
                                          "music"};
  const auto all = lib.All();
  ASSERT_EQ(all.size(), names.size());
  for (std::size_t k = 0; k < all.size(); ++k) {
    const AudioClip& c = *all[k];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.name, names[k]);
    EXPECT_EQ(c.sampleRate, 44100);
    EXPECT_EQ(c.channels, 2);
    ASSERT_EQ(c.samples.size() % 2, 0u);
    const bool music = &c == &lib.Music();
    const double peak = PeakDb(c);
    // Effects near -3 dBFS, music near -12 dBFS: neither clips.
    EXPECT_LE(peak, music ? -11.5 : -2.9);
    EXPECT_GE(peak, music ? -13.0 : -4.0);
    if (music) {
      EXPECT_GE(c.Seconds(), 20.0f);
      EXPECT_LE(c.Seconds(), 40.0f);
    } else {
      EXPECT_GE(c.Seconds(), 0.05f);
      EXPECT_LE(c.Seconds(), 3.0f);
      // Starts and ends on silence: no click at either end.
      EXPECT_LT(std::abs(Mono(c, 0)), 0.01);
      EXPECT_EQ(c.samples[c.samples.size() - 1], 0);
      EXPECT_EQ(c.samples[c.samples.size() - 2], 0);
    }
    double sum = 0;
    for (std::int16_t s : c.samples) sum += s / 32768.0;
    EXPECT_LT(std::abs(sum / static_cast<double>(c.samples.size())), 1e-3) << "DC offset";
  }
  EXPECT_EQ(&lib.LineClear(0), &lib.LineClear(1));
  EXPECT_EQ(&lib.LineClear(9), &lib.LineClear(4));
  EXPECT_EQ(lib.LineClear(3).name, "lineClear3");
}

TEST(SoundLibrary, MusicLoopJoinsWithoutAStep) {
  const AudioClip& m = game::SoundLibrary::Get().Music();
  const std::size_t n = m.Frames();
  // The step from the last frame to the first is no bigger than an ordinary step inside it.
  std::vector<double> steps;
  steps.reserve(n);
  for (std::size_t i = 1; i < n; ++i) steps.push_back(std::abs(Mono(m, i) - Mono(m, i - 1)));
  std::sort(steps.begin(), steps.end());
  const double p99 = steps[steps.size() * 99 / 100];
  for (int ch = 0; ch < 2; ++ch) {
    const double seam = std::abs(m.samples[static_cast<std::size_t>(ch)] - m.samples[2 * (n - 1) + static_cast<std::size_t>(ch)]) / 32768.0;
    EXPECT_LE(seam, p99) << "channel " << ch;
  }
  // And the music is not silent at the seam: a gap would also be a fault.
  double around = 0;
  for (std::size_t i = 0; i < 4410; ++i) around = std::max({around, std::abs(Mono(m, i)), std::abs(Mono(m, n - 1 - i))});
  EXPECT_GT(around, 0.01);
}

TEST(SoundLibrary, EffectsAreMadeOnceWhoeverAsksFirst) {
  // Named at once, made later: by the worker PrepareEffects starts and a waiter racing it.
  const game::SoundLibrary lib;
  EXPECT_EQ(lib.Click().name, "click");
  lib.PrepareEffects();
  lib.Click().WaitReady();
  lib.WaitForEffects();
  const game::SoundLibrary& ref = game::SoundLibrary::Get();
  ref.WaitForEffects();
  auto effects = [](const game::SoundLibrary& l) {
    return std::vector<const AudioClip*>{&l.Click(),        &l.BlockSelect(),  &l.BlockPlace(),   &l.LineClear(1),
                                         &l.LineClear(2),   &l.LineClear(3),   &l.LineClear(4),   &l.GameOver()};
  };
  const auto made = effects(lib), want = effects(ref);
  for (std::size_t k = 0; k < made.size(); ++k) {
    EXPECT_FALSE(made[k]->samples.empty()) << made[k]->name;
    EXPECT_TRUE(made[k]->samples == want[k]->samples) << made[k]->name;
  }
}

TEST(SoundLibrary, SynthesisIsExactlyRepeatable) {
  // A second library, made on other threads at other moments, is sample-identical.
  const game::SoundLibrary again;
  const auto a = game::SoundLibrary::Get().All();
  const auto b = again.All();
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t k = 0; k < a.size(); ++k) EXPECT_TRUE(a[k]->samples == b[k]->samples) << a[k]->name;
}
