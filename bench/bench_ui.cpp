// UI frame cost: a screen of 200 images and 20 labels, measured as layout plus draw list
// alone, as a whole engine frame drawn by the software renderer, and as an idle engine frame
// (nothing changed, so nothing is drawn). Each benchmark also reports heap allocations per
// frame, counted by the replaced global operator new below (budget: zero in steady state).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>

#include "platform/Engine.h"
#include "platform/Resources.h"
#include "platform/render/FontSet.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Layout.h"
#include "platform/ui/UiRender.h"

namespace {
std::atomic<std::uint64_t> g_allocations{0};
}

// Out of line, so the compiler does not pair the inlined free() with operator new.
[[gnu::noinline]] void* operator new(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using namespace platform;

namespace {

// 200 block images in a 10 x 20 grid and 20 labels over them, on a scaled canvas.
void BuildScreen(Scene& scene, SpriteLibrary* sprites) {
  scene.Construct([&]() -> GameObject* {
    GameObject* canvas = scene.CreateObject("Canvas");
    canvas->AddComponent<CanvasScaler>();
    GameObject* grid = scene.CreateObject("Grid", canvas);
    grid->Stretch(20, 200, 20, 100);
    auto* g = grid->AddComponent<GridLayoutGroup>();
    g->cellSize = {64, 44};
    g->spacing = {4, 4};
    g->columnCount = 10;
    for (int i = 0; i < 200; ++i) {
      auto* img = scene.CreateObject("Cell", grid)->AddComponent<Image>();
      img->sprite = sprites ? sprites->Load("blocks/Theme1_Classic/" + std::to_string(1 + i % 9)) : nullptr;
    }
    for (int i = 0; i < 20; ++i) {
      GameObject* o = scene.CreateObject("Label", canvas);
      o->SetRect({0.5f, 1}, {0.5f, 1}, {0, -40.f - 56.f * i}, {600, 50});
      auto* t = o->AddComponent<Text>();
      t->text = "Label number " + std::to_string(i) + ": Score 12345";
      if (i % 5 == 0 && sprites)
        if (Sprite coin = sprites->Load("icons/coin")) {
          t->text = "<sprite index=0> " + t->text;
          t->inlineSprites.push_back(coin);
        }
      t->fontSize = 32;
      t->minFontSize = 18;
      t->shadowColor = {0, 0, 0, 0.5f};
    }
    return canvas;
  });
}

std::unique_ptr<Engine> MakeEngine(RenderBackend render) {
  EngineConfig c;
  c.backend.size = {540, 960};
  c.backend.render = render;
  c.inMemoryStore = true;
  c.dataDir = (std::filesystem::temp_directory_path() / "bp_bench_ui").string();
  c.seed = 1;
  auto e = std::make_unique<Engine>(c);
  if (!e->Init()) return nullptr;
  BuildScreen(e->GetScene(), e->GetServices().sprites);
  for (int i = 0; i < 120; ++i) {
    e->GetScene().MarkDirty();
    e->Frame();  // warm up: caches filled, vectors at their steady capacity
  }
  return e;
}

void ReportAllocations(benchmark::State& state, std::uint64_t before) {
  state.counters["allocs/frame"] =
      benchmark::Counter(static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations()));
}

void BM_UiLayoutAndDrawList(benchmark::State& state) {
  Resources res;
  SpriteLibrary sprites(res.AssetDir() + "/sprites");
  FontSet fonts;
  if (auto xml = res.LoadText("fonts.xml")) fonts.LoadFromXml(*xml);
  Scene scene;
  scene.SetScreenSize({540, 960});
  BuildScreen(scene, &sprites);
  DrawList list;
  for (int i = 0; i < 10; ++i) {
    scene.Tick();
    RunLayout(scene);
    BuildDrawList(scene, fonts, list);
  }
  const std::uint64_t before = g_allocations.load();
  for (auto _ : state) {
    RunLayout(scene);
    BuildDrawList(scene, fonts, list);
    benchmark::DoNotOptimize(list.items.data());
  }
  ReportAllocations(state, before);
  state.SetLabel("200 images + 20 labels: layout and draw list");
}
BENCHMARK(BM_UiLayoutAndDrawList)->Unit(benchmark::kMicrosecond);

void BM_UiFrameSoftwareRenderer(benchmark::State& state) {
  auto engine = MakeEngine(RenderBackend::Software);
  if (!engine) {
    state.SkipWithError("engine did not start");
    return;
  }
  const std::uint64_t before = g_allocations.load();
  for (auto _ : state) {
    engine->GetScene().MarkDirty();
    engine->Frame();
  }
  ReportAllocations(state, before);
  state.SetLabel("200 images + 20 labels: whole engine frame, drawn in software at 540x960");
}
BENCHMARK(BM_UiFrameSoftwareRenderer)->Unit(benchmark::kMicrosecond);

void BM_IdleFrame(benchmark::State& state) {
  const auto render = state.range(0) ? RenderBackend::Software : RenderBackend::None;
  auto engine = MakeEngine(render);
  if (!engine) {
    state.SkipWithError("engine did not start");
    return;
  }
  const std::uint64_t drawnBefore = engine->FramesDrawn();
  const std::uint64_t before = g_allocations.load();
  for (auto _ : state) engine->Frame();
  ReportAllocations(state, before);
  state.counters["drawn/frame"] =
      benchmark::Counter(static_cast<double>(engine->FramesDrawn() - drawnBefore) / static_cast<double>(state.iterations()));
  state.SetLabel(state.range(0) ? "nothing changed; software renderer (never redrawn)" : "nothing changed; no renderer");
}
BENCHMARK(BM_IdleFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
