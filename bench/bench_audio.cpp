// The audio output opened again for a sound after a silence closed it: the time from the call
// that plays the sound to the first buffer of it being mixed (the open, SDL's audio thread
// starting and its first callback), and the call's own part of that (`call_us`: what the
// calling thread spends opening). The sound then reaches the speaker after the driver's own
// buffering, as any sound does.
//
// SDL_AUDIODRIVER picks the driver (dummy when unset). A real driver without hardware fails to
// open and the benchmark says so; ALSA's null plugin runs SDL's ALSA path without a card:
//   printf '</usr/share/alsa/alsa.conf>\npcm.!default { type null }\n' > /tmp/null.conf
//   ALSA_CONFIG_PATH=/tmp/null.conf SDL_AUDIODRIVER=alsa build/release/bench/bench_audio
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "platform/audio/SdlMixerAudio.h"

namespace {

using Clock = std::chrono::steady_clock;

void BM_AudioReopen(benchmark::State& state) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  platform::AudioClip tone;
  tone.name = "tone";
  for (int i = 0; i < 44100; ++i) {
    const auto s = static_cast<std::int16_t>(8000.0 * std::sin(6.283185 * 440.0 * i / 44100.0));
    tone.samples.insert(tone.samples.end(), {s, s});
  }
  platform::SdlMixerAudioDevice device(0.0);  // closes as soon as it is silent
  if (device.IsSilent()) {
    state.SkipWithError("no audio output opens with this driver");
    return;
  }
  double callSeconds = 0;
  for (auto _ : state) {
    while (device.IsOutputOpen()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const Clock::time_point asked = Clock::now();
    device.PlayMusic(tone, true);
    const Clock::time_point returned = Clock::now();
    while (device.MusicPositionSeconds() == 0 && !device.IsSilent()) std::this_thread::yield();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - asked).count());
    callSeconds += std::chrono::duration<double>(returned - asked).count();
    device.StopMusic();
  }
  state.counters["call_us"] = benchmark::Counter(callSeconds * 1e6, benchmark::Counter::kAvgIterations);
  state.counters["reopens"] = device.Reopens();
  if (device.IsSilent()) state.SkipWithError("a reopen failed");
}
BENCHMARK(BM_AudioReopen)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
