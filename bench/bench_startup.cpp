// Start-up: from an engine that does not exist yet to the first frame of the main menu, with
// everything the game builds at launch (store, fonts, sprites, scene, controllers, screens,
// ads, the synthesised sounds). Measured once per process (the sounds are made once), so the
// benchmark runs a single iteration; run it a few times to see the spread. Also the effects
// and the music loop on their own.
#include <benchmark/benchmark.h>

#include <thread>

#include "app/GameApp.h"
#include "audio/SoundLibrary.h"
#include "platform/Engine.h"

namespace {

void BM_StartToFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    // As the game does: the sounds are made after the first frame.
    platform::EngineConfig config;
    config.headless = true;
    config.virtualTime = true;
    config.inMemoryStore = true;
    config.backend.render = state.range(0) ? platform::RenderBackend::Software : platform::RenderBackend::None;
    config.backend.size = {540, 960};
    platform::Engine engine(config);
    engine.Init();
    app::BuildGame(engine);
    engine.Frame();
    benchmark::DoNotOptimize(engine.FramesDrawn());
  }
}
BENCHMARK(BM_StartToFirstFrame)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

// The music loop alone, as the game makes it after its first frame (the browser page: before
// it, on its only thread; run under `taskset -c 0` to see that case).
void BM_MusicLoop(benchmark::State& state) {
  const platform::synth::LoopScore score = game::MusicScore();
  for (auto _ : state) {
    const platform::AudioClip clip = score.Render("music", game::kMusicPeakDb);
    benchmark::DoNotOptimize(clip.samples.data());
  }
  state.counters["largest work buffer KB"] = static_cast<double>(score.LargestWorkBuffer()) / 1024.0;
}
BENCHMARK(BM_MusicLoop)->Unit(benchmark::kMillisecond);

// The effects, which the game makes after its first frame (a library of its own each time;
// its music is not made).
void BM_Effects(benchmark::State& state) {
  for (auto _ : state) {
    const game::SoundLibrary library;
    library.WaitForEffects();
    benchmark::DoNotOptimize(library.Click().samples.data());
  }
}
BENCHMARK(BM_Effects)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
