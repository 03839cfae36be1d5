#include "audio/SoundLibrary.h"

#include <array>
#include <chrono>
#include <initializer_list>
#include <system_error>
#include <thread>
#include <vector>

#include "audio/AudioManager.h"
#include "audio/BackgroundMusic.h"
#include "platform/SideJob.h"
#include "platform/audio/LoopScore.h"
#include "platform/audio/Synth.h"

namespace game {

using platform::AudioClip;
using namespace platform::synth;

namespace {

// Effects peak here; the music (kMusicPeakDb) sits 9 dB lower.
constexpr float kEffectPeakDb = -3.0f;

Voice Tone(Wave wave, float start, float hz, Envelope env, float gain, float pan = 0.0f) {
  Voice v;
  v.wave = wave;
  v.start = start;
  v.hz = hz;
  v.env = env;
  v.gain = gain;
  v.pan = pan;
  return v;
}

// A tone whose pitch glides to `endHz` over its first `glideSeconds`.
Voice Glide(Voice v, float endHz, float glideSeconds) {
  v.endHz = endHz;
  v.glideSeconds = glideSeconds;
  return v;
}

// Noise from the generator `seed`, kept to the band between `highpassHz` and `lowpassHz`.
Voice NoiseBand(float start, Envelope env, float gain, std::uint32_t seed, float lowpassHz, float highpassHz) {
  Voice v = Tone(Wave::Noise, start, 0, env, gain);
  v.seed = seed;
  v.lowpassHz = lowpassHz;
  v.highpassHz = highpassHz;
  return v;
}

// Noise from the generator `seed` through a steeper (two-pole) low-pass whose cutoff sweeps
// from `lowpassHz` to `lowpassEndHz` over the voice (0: it holds), above a high-pass at
// `highpassHz` (0: none): air that brightens, a rumble that darkens.
Voice NoiseSweep(Envelope env, float gain, std::uint32_t seed, float lowpassHz, float lowpassEndHz, float highpassHz) {
  Voice v = NoiseBand(0, env, gain, seed, lowpassHz, highpassHz);
  v.lowpassEndHz = lowpassEndHz;
  v.lowpassStages = 2;
  return v;
}

// `v` through a one-pole low-pass at `hz`.
Voice Lowpass(Voice v, float hz) {
  v.lowpassHz = hz;
  return v;
}

// A struck metal bar (glockenspiel, celesta): the fundamental and two softer overtones that
// die sooner, which is what makes it read as "struck" rather than "beeped".
template <typename Into>
void Bell(Into& b, float t, float note, float gain, float pan, float tau) {
  const float hz = MidiToHz(note);
  b.AddVoice(Tone(Wave::Sine, t, hz, Envelope::Pluck(0.002f, tau), gain, pan));
  b.AddVoice(Tone(Wave::Sine, t, hz * 2.0f, Envelope::Pluck(0.001f, tau * 0.35f), gain * 0.28f, pan));
  b.AddVoice(Tone(Wave::Sine, t, hz * 3.0f, Envelope::Pluck(0.001f, tau * 0.15f), gain * 0.10f, pan));
}

// A soft mallet (marimba-like): rounder than the bell, a hollow fourth-harmonic knock.
template <typename Into>
void Mallet(Into& b, float t, float note, float gain, float pan, float tau) {
  const float hz = MidiToHz(note);
  b.AddVoice(Tone(Wave::Sine, t, hz, Envelope::Pluck(0.003f, tau), gain, pan));
  b.AddVoice(Tone(Wave::Sine, t, hz * 4.0f, Envelope::Pluck(0.001f, tau * 0.12f), gain * 0.18f, pan));
  Voice body = Tone(Wave::Triangle, t, hz, Envelope::Pluck(0.004f, tau * 0.6f), gain * 0.25f, pan);
  body.lowpassHz = 2500.0f;
  b.AddVoice(body);
}

// A tiny high glint in the C major pentatonic, for the line-clear sparkles.
void Sparkle(MixBuffer& b, NoiseSource& rng, float t, float gain) {
  static constexpr std::array<float, 6> kNotes = {96, 98, 100, 103, 105, 108};  // C7 .. C8
  // One draw per statement: the order of draws must not depend on argument evaluation order.
  const float note = kNotes[static_cast<std::size_t>(rng.Below(static_cast<int>(kNotes.size())))];
  const float tau = rng.Uniform(0.04f, 0.09f);
  const float level = gain * rng.Uniform(0.6f, 1.0f);
  const float pan = rng.Uniform(-0.8f, 0.8f);
  b.AddVoice(Tone(Wave::Sine, t, MidiToHz(note), Envelope::Pluck(0.001f, tau), level, pan));
}

AudioClip Finish(MixBuffer& b, const char* name, float fadeSeconds) {
  b.FadeOut(fadeSeconds);
  b.Master(kEffectPeakDb);
  return b.ToClip(name);
}

// An effect `seconds` long made of `voices` alone, added in order, faded over its last
// `fadeSeconds`.
AudioClip FromVoices(const char* name, float seconds, float fadeSeconds, std::initializer_list<Voice> voices) {
  MixBuffer b(seconds);
  for (const Voice& v : voices) b.AddVoice(v);
  return Finish(b, name, fadeSeconds);
}

// ---- effects ---------------------------------------------------------------------------------

// A soft tick: a short falling sine blip with a breath of filtered noise on its front edge.
AudioClip MakeClick() {
  return FromVoices("click", 0.09f, 0.02f, {
      Glide(Tone(Wave::Sine, 0, 1320.0f, Envelope::Pluck(0.0008f, 0.011f), 1.0f), 900.0f, 0.02f),  // body
      Tone(Wave::Sine, 0, 2640.0f, Envelope::Pluck(0.0005f, 0.004f), 0.18f),
      NoiseBand(0, Envelope::Pluck(0.0005f, 0.003f), 0.35f, 11, 4500.0f, 900.0f),  // air
  });
}

// Picking a shape up: a light rising "bloop" (pitch lifts as the shape does) over a soft puff.
AudioClip MakeBlockSelect() {
  return FromVoices("blockSelect", 0.2f, 0.04f, {
      Glide(Tone(Wave::Sine, 0, 392.0f, Envelope::Pluck(0.003f, 0.032f), 1.0f), 784.0f, 0.06f),  // pop
      Lowpass(Glide(Tone(Wave::Triangle, 0.004f, 784.0f, Envelope::Pluck(0.003f, 0.022f), 0.22f), 1568.0f, 0.06f),
              3000.0f),  // shine
      NoiseBand(0, Envelope::Pluck(0.002f, 0.012f), 0.18f, 23, 1800.0f, 300.0f),  // puff
  });
}

// Setting a shape down: a soft wooden "clack" — a short low thump, three inharmonic body
// modes that ring for a few tens of milliseconds, and a band-limited contact transient.
AudioClip MakeBlockPlace() {
  return FromVoices("blockPlace", 0.26f, 0.05f, {
      Glide(Tone(Wave::Sine, 0, 190.0f, Envelope::Pluck(0.001f, 0.035f), 0.75f), 120.0f, 0.05f),  // thump
      Tone(Wave::Sine, 0, 640.0f, Envelope::Pluck(0.0008f, 0.028f), 0.50f, -0.05f),
      Tone(Wave::Sine, 0, 1415.0f, Envelope::Pluck(0.0006f, 0.016f), 0.28f, 0.05f),
      Tone(Wave::Sine, 0, 2480.0f, Envelope::Pluck(0.0005f, 0.009f), 0.14f),
      NoiseSweep(Envelope::Pluck(0.0004f, 0.005f), 0.55f, 37, 3800.0f, 0, 500.0f),  // contact
  });
}

// Line clears: a rising C major arpeggio of bells. Each step up adds notes, a lower octave,
// sparkles, a chord swell under it and, for four or more lines, a rising shimmer of air.
AudioClip MakeLineClear(int lines) {
  static constexpr std::array<float, 7> kArp = {72, 76, 79, 84, 88, 91, 96};  // C5 E5 G5 C6 E6 G6 C7
  static constexpr std::array<int, 4> kNotes = {3, 4, 5, 7};
  static constexpr std::array<float, 4> kStep = {0.07f, 0.06f, 0.055f, 0.05f};
  static constexpr std::array<float, 4> kSeconds = {0.85f, 1.0f, 1.2f, 1.6f};
  const std::size_t i = static_cast<std::size_t>(lines - 1);
  const int notes = kNotes[i];
  const float step = kStep[i];
  MixBuffer b(kSeconds[i]);
  NoiseSource rng(100u + static_cast<std::uint32_t>(lines));

  for (int n = 0; n < notes; ++n) {
    const bool last = n == notes - 1;
    const float t = step * static_cast<float>(n);
    const float pan = -0.35f + 0.7f * static_cast<float>(n) / static_cast<float>(notes - 1);
    const float gain = 0.55f + 0.08f * static_cast<float>(n);
    Bell(b, t, kArp[static_cast<std::size_t>(n)], gain, pan, last ? 0.32f : 0.16f);
    if (lines >= 2) Mallet(b, t, kArp[static_cast<std::size_t>(n)] - 12.0f, gain * 0.35f, -pan * 0.5f, 0.18f);
  }
  const float top = step * static_cast<float>(notes - 1);
  if (lines >= 2) Bell(b, top, kArp[static_cast<std::size_t>(notes - 1)] + 7.0f - 12.0f, 0.22f, 0.2f, 0.25f);
  if (lines >= 3) {
    const int sparkles = lines == 3 ? 6 : 14;
    for (int s = 0; s < sparkles; ++s) Sparkle(b, rng, top + 0.03f + 0.045f * static_cast<float>(s), 0.16f);
    // The chord under it: C major (add 9 at four lines) on soft filtered triangles.
    const std::array<float, 4> chord = {60, 64, 67, lines >= 4 ? 74.0f : 72.0f};
    for (std::size_t c = 0; c < chord.size(); ++c) {
      Voice pad = Tone(Wave::Triangle, 0.02f, MidiToHz(chord[c]),
                       Envelope::Adsr(0.06f, 0.3f, 0.5f, lines >= 4 ? 0.8f : 0.5f, lines >= 4 ? 0.7f : 0.45f),
                       0.16f, (static_cast<float>(c) - 1.5f) * 0.3f);
      pad.lowpassHz = 2200.0f;
      b.AddVoice(pad);
    }
  }
  if (lines >= 4) {
    b.AddVoice(NoiseSweep(Envelope::Adsr(0.35f, 0.2f, 0.6f, 0.6f, 0.45f), 0.12f, 41, 700.0f, 9000.0f, 300.0f));  // air
    b.AddVoice(Tone(Wave::Sine, top, MidiToHz(48), Envelope::Pluck(0.01f, 0.3f), 0.3f));  // bass
  }
  static constexpr std::array<const char*, 4> kNames = {"lineClear1", "lineClear2", "lineClear3", "lineClear4"};
  return Finish(b, kNames[i], 0.3f);
}

// Game over, and the reward sound: a gentle fall G–E–D then the leading note B rising into a
// warm C major chord. It comes home rather than failing, so it also reads as "well done".
AudioClip MakeGameOver() {
  MixBuffer b(2.4f);
  const std::array<float, 4> fall = {79, 76, 74, 71};  // G5 E5 D5 B4
  for (std::size_t n = 0; n < fall.size(); ++n) {
    const float t = 0.17f * static_cast<float>(n);
    Mallet(b, t, fall[n], 0.7f, 0.15f - 0.1f * static_cast<float>(n), 0.22f);
    Bell(b, t, fall[n] + 12.0f, 0.12f, 0.3f, 0.12f);
  }
  const float land = 0.17f * 4.0f;
  const std::array<float, 4> chord = {72, 76, 79, 84};  // C5 E5 G5 C6
  for (std::size_t c = 0; c < chord.size(); ++c) {
    const float t = land + 0.018f * static_cast<float>(c);  // a gentle strum
    Bell(b, t, chord[c], 0.42f, -0.3f + 0.2f * static_cast<float>(c), 0.45f);
  }
  Mallet(b, land, 60, 0.5f, 0, 0.5f);  // C4 underneath
  const std::array<float, 3> pad = {60, 64, 67};
  for (std::size_t c = 0; c < pad.size(); ++c) {
    Voice v = Tone(Wave::Triangle, land, MidiToHz(pad[c]), Envelope::Adsr(0.12f, 0.4f, 0.6f, 0.9f, 0.7f), 0.14f,
                   (static_cast<float>(c) - 1.0f) * 0.4f);
    v.lowpassHz = 1800.0f;
    b.AddVoice(v);
  }
  return Finish(b, "gameOver", 0.5f);
}

// ---- moments of play --------------------------------------------------------------------------

// Passing the best score during play: a quick rising run of bells C6 E6 G6 C7 with sparkles
// over the top, brighter and shorter than a line clear so it reads as "something new".
AudioClip MakeBestPassed() {
  MixBuffer b(1.1f);
  NoiseSource rng(211);
  static constexpr std::array<float, 4> kRun = {84, 88, 91, 96};
  for (std::size_t n = 0; n < kRun.size(); ++n) {
    const float t = 0.06f * static_cast<float>(n);
    Bell(b, t, kRun[n], 0.5f + 0.06f * static_cast<float>(n), -0.3f + 0.2f * static_cast<float>(n),
         n + 1 == kRun.size() ? 0.35f : 0.14f);
  }
  Mallet(b, 0.18f, 72, 0.35f, 0, 0.3f);
  for (int s = 0; s < 8; ++s) Sparkle(b, rng, 0.2f + 0.05f * static_cast<float>(s), 0.15f);
  return Finish(b, "bestPassed", 0.3f);
}

// A new best score at the end of a game: a short brass-like fanfare (soft square and saw
// voices under a low-pass) G4 G4 G4 C5 — E5 G5, then a C major chord of bells over it.
AudioClip MakeFanfare() {
  MixBuffer b(2.6f);
  struct Note {
    float at, note, hold;
  };
  static constexpr std::array<Note, 6> kTune = {{
      {0.00f, 67, 0.09f}, {0.13f, 67, 0.09f}, {0.26f, 67, 0.09f}, {0.40f, 72, 0.32f}, {0.78f, 76, 0.16f}, {0.98f, 79, 0.9f},
  }};
  for (const Note& n : kTune) {
    Voice horn = Tone(Wave::Saw, n.at, MidiToHz(n.note), Envelope::Adsr(0.02f, 0.12f, 0.7f, 0.25f, n.hold), 0.3f, -0.1f);
    horn.lowpassHz = 1600.0f;
    horn.lowpassStages = 2;
    b.AddVoice(horn);
    Voice body = Tone(Wave::Square, n.at, MidiToHz(n.note - 12.0f), Envelope::Adsr(0.02f, 0.12f, 0.6f, 0.25f, n.hold),
                      0.16f, 0.1f);
    body.lowpassHz = 1100.0f;
    b.AddVoice(body);
  }
  const float land = 0.98f;
  static constexpr std::array<float, 4> kChord = {72, 76, 79, 84};
  for (std::size_t c = 0; c < kChord.size(); ++c)
    Bell(b, land + 0.02f * static_cast<float>(c), kChord[c], 0.34f, -0.3f + 0.2f * static_cast<float>(c), 0.5f);
  Mallet(b, land, 48, 0.45f, 0, 0.6f);
  NoiseSource rng(223);
  for (int s = 0; s < 12; ++s) Sparkle(b, rng, land + 0.05f + 0.06f * static_cast<float>(s), 0.13f);
  return Finish(b, "fanfare", 0.5f);
}

// The whole board emptied: a rising shimmer of air under a fast glissando of bells up two
// octaves of the pentatonic, landing on a bright C.
AudioClip MakeBoardClear() {
  MixBuffer b(1.8f);
  static constexpr std::array<float, 11> kGliss = {72, 74, 76, 79, 81, 84, 86, 88, 91, 93, 96};
  for (std::size_t n = 0; n < kGliss.size(); ++n) {
    const float t = 0.035f * static_cast<float>(n);
    Bell(b, t, kGliss[n], 0.32f + 0.02f * static_cast<float>(n), -0.6f + 0.12f * static_cast<float>(n), 0.12f);
  }
  const float top = 0.035f * static_cast<float>(kGliss.size());
  Bell(b, top, 96, 0.5f, 0, 0.6f);
  Bell(b, top, 84, 0.35f, 0, 0.6f);
  Mallet(b, top, 60, 0.4f, 0, 0.5f);
  b.AddVoice(NoiseSweep(Envelope::Adsr(0.3f, 0.2f, 0.5f, 0.6f, 0.4f), 0.12f, 229, 900.0f, 10000.0f, 400.0f));  // air
  NoiseSource rng(227);
  for (int s = 0; s < 10; ++s) Sparkle(b, rng, top + 0.04f * static_cast<float>(s), 0.14f);
  return Finish(b, "boardClear", 0.4f);
}

// A clock's tick for the last seconds and for a bomb about to go off: a dry wooden knock.
AudioClip MakeTick() {
  return FromVoices("tick", 0.12f, 0.03f, {
      Tone(Wave::Sine, 0, 1760.0f, Envelope::Pluck(0.0005f, 0.012f), 0.8f),
      Tone(Wave::Sine, 0, 2830.0f, Envelope::Pluck(0.0005f, 0.006f), 0.3f),
      NoiseBand(0, Envelope::Pluck(0.0004f, 0.004f), 0.5f, 233, 6000.0f, 1500.0f),  // knock
  });
}

// The countdown ran out: two low mallet hits and a held, darkened chord that sinks a step.
AudioClip MakeTimeUp() {
  MixBuffer b(1.3f);
  Mallet(b, 0, 67, 0.6f, -0.1f, 0.18f);
  Mallet(b, 0.14f, 60, 0.7f, 0.1f, 0.4f);
  static constexpr std::array<float, 3> kChord = {55, 60, 64};
  for (std::size_t c = 0; c < kChord.size(); ++c) {
    Voice v = Tone(Wave::Triangle, 0.14f, MidiToHz(kChord[c]), Envelope::Adsr(0.01f, 0.3f, 0.5f, 0.6f, 0.4f), 0.2f,
                   (static_cast<float>(c) - 1.0f) * 0.3f);
    v.endHz = MidiToHz(kChord[c] - 1.0f);
    v.glideSeconds = 0.8f;
    v.lowpassHz = 1500.0f;
    b.AddVoice(v);
  }
  Voice thud = Glide(Tone(Wave::Sine, 0.14f, 110.0f, Envelope::Pluck(0.002f, 0.12f), 0.5f), 55.0f, 0.2f);
  b.AddVoice(thud);
  return Finish(b, "timeUp", 0.3f);
}

// A bomb going off: a falling low boom under a burst of filtered noise that darkens as it
// dies away.
AudioClip MakeBombBlast() {
  return FromVoices("bombBlast", 1.1f, 0.3f, {
      Glide(Tone(Wave::Sine, 0, 140.0f, Envelope::Pluck(0.002f, 0.22f), 0.9f), 38.0f, 0.5f),  // boom
      NoiseBand(0, Envelope::Pluck(0.001f, 0.03f), 0.55f, 239, 7000.0f, 800.0f),              // crack
      NoiseSweep(Envelope::Pluck(0.004f, 0.25f), 0.6f, 241, 2400.0f, 300.0f, 0),              // rumble
  });
}

// Under a word of praise: a bright two-note "ding-ding" (G6 then C7) on bells.
AudioClip MakePraise() {
  MixBuffer b(0.8f);
  Bell(b, 0, 91, 0.55f, -0.2f, 0.12f);
  Bell(b, 0.08f, 96, 0.6f, 0.2f, 0.3f);
  Mallet(b, 0.08f, 84, 0.25f, 0, 0.2f);
  return Finish(b, "praise", 0.2f);
}

// ---- music -----------------------------------------------------------------------------------

struct Bar {
  float bass;                  // root, MIDI
  std::array<float, 4> pad;    // voicing around the third octave
};

// Cmaj9 | Am7 | Fmaj7 | G6 | Em7 | Am7 | Fmaj7 | Gsus4 — and back to C at the top of the loop.
constexpr std::array<Bar, kMusicBars> kBars = {{
    {48, {52, 55, 59, 62}},
    {45, {52, 55, 57, 60}},
    {41, {53, 57, 60, 64}},
    {43, {50, 55, 59, 64}},
    {40, {52, 55, 59, 62}},
    {45, {52, 55, 57, 60}},
    {41, {53, 57, 60, 64}},
    {43, {50, 55, 60, 62}},
}};

struct MelodyNote {
  int bar;
  float beat;
  float note;
  float tau;
};
// A short answering phrase over the second half: E G B | A G | F E C | D E G, which
// leads back to the C of the loop's first bar.
constexpr std::array<MelodyNote, 11> kMelody = {{
    {4, 0.0f, 76, 0.7f}, {4, 2.0f, 79, 0.4f}, {4, 3.0f, 83, 0.55f},
    {5, 0.0f, 81, 0.75f}, {5, 2.5f, 79, 0.5f},
    {6, 0.0f, 77, 0.45f}, {6, 1.0f, 76, 0.4f}, {6, 2.0f, 72, 0.75f},
    {7, 0.0f, 74, 0.75f}, {7, 2.5f, 76, 0.35f}, {7, 3.0f, 79, 0.6f},
}};

// The loop's time grid. An exact number of frames per sixteenth keeps every bar
// sample-accurate all the way round the loop.
struct Grid {
  float beat = 60.0f / kMusicBpm;
  float bar = 4.0f * beat;
  std::size_t framesPerBar = 16u * static_cast<std::size_t>(beat / 4.0f * static_cast<float>(kSampleRate) + 0.5f);
  std::size_t frames = static_cast<std::size_t>(kMusicBars) * framesPerBar;
  float BarStart(int b) const { return bar * static_cast<float>(b); }
};

// The music's two buses: bus 1 gets the echo.
constexpr int kPadBus = 0;
constexpr int kPluckBus = 1;

// One bus of the score, for the helpers that add voices.
struct Bus {
  LoopScore& score;
  int bus;
  void AddVoice(const Voice& v) { score.AddVoice(bus, v); }
};

// Pad: pulse waves whose width drifts slowly, darkened by a two-pole low-pass. Each chord
// swells in and its release overlaps the next one (the last wraps into the first). A
// voicing that comes back is summed on its own and mixed in at each of its bars.
void RenderPads(const Grid& g, LoopScore& out) {
  auto chord = [&](const std::array<float, 4>& voicing, float at) {
    std::vector<Voice> voices;
    for (std::size_t n = 0; n < voicing.size(); ++n) {
      Voice v = Tone(Wave::Square, at, MidiToHz(voicing[n] + (n % 2 ? 0.06f : -0.06f)),
                     Envelope::Adsr(0.9f, 1.2f, 0.75f, 1.6f, g.bar), 0.10f, (static_cast<float>(n) - 1.5f) * 0.35f);
      v.duty = 0.5f;
      v.dutyLfoHz = 0.17f + 0.05f * static_cast<float>(n);
      v.dutyLfoDepth = 0.22f;
      v.lowpassHz = 1000.0f;
      v.lowpassStages = 2;
      v.phase = 0.25f * static_cast<float>(n);
      voices.push_back(v);
    }
    return voices;
  };
  std::array<bool, kMusicBars> done{};
  for (int b = 0; b < kMusicBars; ++b) {
    if (done[static_cast<std::size_t>(b)]) continue;
    const auto& voicing = kBars[static_cast<std::size_t>(b)].pad;
    std::vector<int> same;
    for (int o = b + 1; o < kMusicBars; ++o)
      if (kBars[static_cast<std::size_t>(o)].pad == voicing) same.push_back(o);
    if (same.empty()) {
      out.AddVoices(kPadBus, chord(voicing, g.BarStart(b)));
      continue;
    }
    const std::vector<Voice> voices = chord(voicing, 0.0f);
    const std::size_t frames = MixBuffer::FramesFor(g.bar + 1.7f);
    same.insert(same.begin(), b);
    for (int o : same) {
      out.AddGroup(kPadBus, voices, frames, g.framesPerBar * static_cast<std::size_t>(o));
      done[static_cast<std::size_t>(o)] = true;
    }
  }
}

// Arpeggio: eighth notes over the chord an octave above the pad, a soft plucked triangle
// with a faint sine an octave up; rising figures in the first half, falling in the second.
void RenderArpeggio(const Grid& g, LoopScore& score) {
  Bus out{score, kPluckBus};
  static constexpr std::array<int, 8> kUp = {0, 1, 2, 3, 2, 3, 1, 2};
  static constexpr std::array<int, 8> kDown = {3, 2, 1, 2, 0, 1, 2, 1};
  static constexpr std::array<float, 8> kAccent = {1.0f, 0.6f, 0.8f, 0.6f, 0.9f, 0.6f, 0.8f, 0.65f};
  NoiseSource rng(2024);
  for (int b = 0; b < kMusicBars; ++b) {
    const Bar& chord = kBars[static_cast<std::size_t>(b)];
    const auto& pattern = b < 4 ? kUp : kDown;
    for (int e = 0; e < 8; ++e) {
      const float t = g.BarStart(b) + 0.5f * g.beat * static_cast<float>(e);
      const float note = chord.pad[static_cast<std::size_t>(pattern[static_cast<std::size_t>(e)])] + 12.0f;
      const float gain = 0.2f * kAccent[static_cast<std::size_t>(e)] * rng.Uniform(0.9f, 1.05f);
      const float pan = (e % 2 ? 0.3f : -0.3f);
      Voice v = Tone(Wave::Triangle, t, MidiToHz(note), Envelope::Pluck(0.004f, 0.17f), gain, pan);
      v.lowpassHz = 2600.0f;
      out.AddVoice(v);
      out.AddVoice(Tone(Wave::Sine, t, MidiToHz(note + 12.0f), Envelope::Pluck(0.002f, 0.05f), gain * 0.25f, pan));
    }
  }
}

void RenderMelody(const Grid& g, LoopScore& score) {
  Bus out{score, kPluckBus};
  for (const MelodyNote& m : kMelody) Bell(out, g.BarStart(m.bar) + g.beat * m.beat, m.note, 0.22f, 0.1f, m.tau);
}

// Bass and very light percussion: the root on beats 1 and 3 (an octave up the second time in
// the second half), a soft low thump under them, a shaker on the offbeats.
void RenderRhythm(const Grid& g, LoopScore& score) {
  Bus out{score, kPadBus};
  NoiseSource rng(77);
  for (int b = 0; b < kMusicBars; ++b) {
    const Bar& chord = kBars[static_cast<std::size_t>(b)];
    const float t0 = g.BarStart(b);
    for (int k = 0; k < 2; ++k) {
      const float t = t0 + 2.0f * g.beat * static_cast<float>(k);
      const float note = chord.bass + (b >= 4 && k == 1 ? 12.0f : 0.0f);
      Voice bass = Tone(Wave::Triangle, t, MidiToHz(note), Envelope::Adsr(0.012f, 0.5f, 0.55f, 0.35f, 1.7f * g.beat),
                        k == 0 ? 0.26f : 0.2f);
      bass.lowpassHz = 700.0f;
      out.AddVoice(bass);
      Voice kick = Glide(Tone(Wave::Sine, t, 125.0f, Envelope::Pluck(0.002f, 0.07f), k == 0 ? 0.3f : 0.2f), 68.0f, 0.09f);
      out.AddVoice(kick);
    }
    for (int k = 0; k < 4; ++k) {
      Voice shaker = Tone(Wave::Noise, t0 + g.beat * (static_cast<float>(k) + 0.5f), 0,
                          Envelope::Pluck(0.006f, 0.022f), 0.07f * rng.Uniform(0.7f, 1.0f), k % 2 ? 0.25f : -0.25f);
      shaker.seed = 300u + static_cast<std::uint32_t>(b * 4 + k);
      shaker.highpassHz = 5000.0f;
      shaker.lowpassHz = 11000.0f;
      out.AddVoice(shaker);
    }
  }
}

// The parts are written as a score: pads and rhythm on one bus, the plucked and struck parts
// on the other with a dotted-eighth ping-pong echo.
LoopScore MakeMusicScore() {
  const Grid g;
  LoopScore score(g.frames);
  RenderArpeggio(g, score);
  RenderMelody(g, score);
  score.SetEcho(0.75f * g.beat, 0.33f, 0.45f);
  RenderPads(g, score);
  RenderRhythm(g, score);
  return score;
}

// `stop` (the library is going away) ends the work with an empty clip.
AudioClip MakeMusic(const std::atomic<bool>& stop) { return MakeMusicScore().Render("music", kMusicPeakDb, 1.5f, &stop); }

}  // namespace

SoundLibrary::SoundLibrary() {
  music_.name = "music";
  music_.ready = musicDone_.get_future().share();
  // The effects are made by the first to wait for them: PrepareEffects' worker (the game asks
  // after its first frame), a clip being played, or All(). Their names are known at once.
  effectsReady_ = std::async(std::launch::deferred, [this] { MakeEffects(); }).share();
  const char* names[] = {"click",      "blockSelect", "blockPlace", "lineClear1", "lineClear2", "lineClear3",
                         "lineClear4", "gameOver",    "bestPassed", "fanfare",    "boardClear", "tick",
                         "timeUp",     "bombBlast",   "praise"};
  platform::AudioClip* clips[] = {&click_,      &blockSelect_, &blockPlace_, &lineClear_[0], &lineClear_[1],
                                  &lineClear_[2], &lineClear_[3], &gameOver_, &bestPassed_,   &fanfare_,
                                  &boardClear_,   &tick_,         &timeUp_,   &bombBlast_,    &praise_};
  static_assert(std::size(names) == std::size(clips));
  for (std::size_t i = 0; i < std::size(clips); ++i) {
    clips[i]->name = names[i];
    clips[i]->ready = effectsReady_;
  }
}

void SoundLibrary::MakeEffects() const {
  // Only the samples and format are written here; the name, `ready` and the device slot stay.
  auto fill = [](platform::AudioClip& into, platform::AudioClip made) {
    into.sampleRate = made.sampleRate;
    into.channels = made.channels;
    into.samples = std::move(made.samples);
  };
  const auto start = std::chrono::steady_clock::now();
  {
    // The two longest effects on threads of their own where there are threads; each job
    // writes only its own clips.
    platform::SideJob four([&] { fill(lineClear_[3], MakeLineClear(4)); });
    platform::SideJob over([&] {
      fill(gameOver_, MakeGameOver());
      fill(lineClear_[0], MakeLineClear(1));
    });
    fill(click_, MakeClick());
    fill(blockSelect_, MakeBlockSelect());
    fill(blockPlace_, MakeBlockPlace());
    fill(lineClear_[1], MakeLineClear(2));
    fill(lineClear_[2], MakeLineClear(3));
    // The moments' clips, on a third job: each writes only its own clips.
    platform::SideJob moments([&] {
      fill(fanfare_, MakeFanfare());
      fill(boardClear_, MakeBoardClear());
      fill(bestPassed_, MakeBestPassed());
    });
    fill(tick_, MakeTick());
    fill(timeUp_, MakeTimeUp());
    fill(bombBlast_, MakeBombBlast());
    fill(praise_, MakePraise());
  }
  synthesisMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

SoundLibrary::~SoundLibrary() {
  stopMusic_ = true;
  std::lock_guard<std::mutex> lock(musicMutex_);
  if (musicThread_.joinable()) musicThread_.join();
  if (effectsThread_.joinable()) effectsThread_.join();
}

void SoundLibrary::PrepareEffects() const {
  std::lock_guard<std::mutex> lock(musicMutex_);
  if (effectsThread_.joinable()) return;
  try {
    effectsThread_ = std::thread([ready = effectsReady_] { ready.wait(); });
  } catch (const std::system_error&) {
    effectsReady_.wait();
  }
}

void SoundLibrary::WaitForEffects() const { effectsReady_.wait(); }

void SoundLibrary::PrepareMusic() const {
  std::lock_guard<std::mutex> lock(musicMutex_);
  if (musicThread_.joinable() || music_.ready.wait_for(std::chrono::seconds(0)) == std::future_status::ready) return;
  auto work = [this] {
    const auto start = std::chrono::steady_clock::now();
    AudioClip made = MakeMusic(stopMusic_);
    // Only the samples and format are written here; `ready` and the device slot stay.
    music_.sampleRate = made.sampleRate;
    music_.channels = made.channels;
    music_.samples = std::move(made.samples);
    musicMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    musicDone_.set_value();
  };
  try {
    musicThread_ = std::thread(work);
  } catch (const std::system_error&) {
    work();
  }
}

const AudioClip& SoundLibrary::Music() const {
  PrepareMusic();
  music_.WaitReady();
  return music_;
}

double SoundLibrary::SynthesisMilliseconds() const {
  WaitForEffects();
  Music();
  return synthesisMs_ + musicMs_;
}

const SoundLibrary& SoundLibrary::Get() {
  static const SoundLibrary library;
  return library;
}

const AudioClip& SoundLibrary::LineClear(int lines) const {
  if (lines < 1) lines = 1;
  if (lines > 4) lines = 4;
  return lineClear_[lines - 1];
}

std::vector<const AudioClip*> SoundLibrary::All() const {
  WaitForEffects();
  return {&click_, &blockSelect_, &blockPlace_, &lineClear_[0], &lineClear_[1],
          &lineClear_[2], &lineClear_[3], &gameOver_, &bestPassed_, &fanfare_, &boardClear_,
          &tick_,         &timeUp_,       &bombBlast_, &praise_,  &Music()};
}

LoopScore MusicScore() { return MakeMusicScore(); }

void AssignDefaultSounds(AudioManager& audio) {
  const SoundLibrary& lib = SoundLibrary::Get();
  if (!audio.clickSound) audio.clickSound = &lib.Click();
  if (!audio.gameOverSound) audio.gameOverSound = &lib.GameOver();
}

void AssignDefaultSounds(BackgroundMusic& music) {
  // Wired without waiting: the music is made after the first frame (BackgroundMusic asks) and
  // playing it waits for it.
  if (!music.BGMusicMain) music.BGMusicMain = SoundLibrary::Get().MusicClip();
}

}  // namespace game
