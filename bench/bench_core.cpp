// Puzzle-core benchmarks on a real play field (headless engine, fixed seed):
//   BM_FitTestNearlyFullBoard   the fit test over three shapes on a nearly full 10 x 10 board
//   BM_BusyFrame/<render>       one frame while a shape is dragged over the board (preview
//                               rebuilt) and a clear cascade runs; 0 = no rendering, 1 = software
//                               at 720 x 1280, 2 = software at 1080 x 2400; mallocs_per_frame
//                               counts every C malloc of the main thread inside the frames after
//                               a warm-up of eight clears (SDL, SQLite and operator new included;
//                               the aim is none)
//   BM_SteadyDragAllocations    heap allocations during 600 frames of steady dragging (counted
//                               by the replaced global operator new below; the aim is none)
//   BM_TimedGameSecond          one second of a running TIMED game (60 frames) drawn in software
//                               at 720 x 1280, nothing else moving: the time it takes is the
//                               share of a core the countdown costs; frames_drawn counts redraws
//   BM_ClearAllocations/<render>  heap allocations per frame while two lines clear over and
//                               over (tweens, completions, scheduled calls), drawn or not
//   BM_PlacementAllocations     heap allocations of one placement through pointer events, from
//                               the press to the end of its clearing (no shapes dealt)
//   BM_SaveOnPause              the save written when the app goes to the background: a full
//                               10 x 10 BLAST board with bombs, into the (in-memory) store
//   BM_RulesMove                one move by the board's rules alone (no scene) on a 10 x 10
//                               board: fit at the anchor, the counted cells, the drop, its lines
//                               (a row and a column crossing), points, undo's record and the
//                               clear, from a copy of the same board each time
//   BM_RulesFitAnywhere         the stuck check by the rules alone: three shapes on a nearly
//                               full 10 x 10 board, none of which fits
#include <benchmark/benchmark.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <span>
#include <vector>

#include "GameScene.h"
#include "core/Block.h"
#include "core/Board.h"
#include "core/Rules.h"
#include "core/BlockShapeSpawner.h"
#include "core/GamePlay.h"
#include "core/Timer.h"
#include "core/ShapeInfo.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/sdl/SdlRenderer.h"
#include "platform/audio/AudioDevice.h"
#include "platform/services/DeviceServices.h"
#include "save/GameMode.h"
#include "save/GameProgressManager.h"

// The replaced allocation functions pair malloc with free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<long long> g_allocations{0};
// C allocations (malloc, calloc, realloc, the aligned ones) of this thread, counted by the
// interposed functions below: whatever library asks for memory, SDL's blitters included.
thread_local long long t_mallocs = 0;
}  // namespace

// The sanitizers bring allocators of their own; there the C allocations are not counted
// (mallocs_per_frame reads -1).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kMallocsCounted = false;
#else
constexpr bool kMallocsCounted = true;
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
void* malloc(std::size_t n) {
  ++t_mallocs;
  return __libc_malloc(n);
}
void* calloc(std::size_t n, std::size_t size) {
  ++t_mallocs;
  return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t n) {
  ++t_mallocs;
  return __libc_realloc(p, n);
}
void* memalign(std::size_t alignment, std::size_t n) {
  ++t_mallocs;
  return __libc_memalign(alignment, n);
}
void* aligned_alloc(std::size_t alignment, std::size_t n) {
  ++t_mallocs;
  return __libc_memalign(alignment, n);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t n) {
  ++t_mallocs;
  void* p = __libc_memalign(alignment, n);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}
void free(void* p) { __libc_free(p); }
}
#endif

void* operator new(std::size_t n) {
  ++g_allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
  ++g_allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using platform::Vec2;

struct Game {
  std::unique_ptr<platform::Engine> engine;
  explicit Game(bool render, Vec2 size = {720, 1280}, game::GameMode mode = game::GameMode::CLASSIC) {
    platform::Log::SetEchoToStderr(false);
    platform::EngineConfig cfg;
    cfg.headless = true;
    cfg.virtualTime = true;
    cfg.backend.size = size;
    cfg.backend.render = render ? platform::RenderBackend::Software : platform::RenderBackend::None;
    cfg.inMemoryStore = true;
    cfg.seed = 11;
    cfg.dataDir = (std::filesystem::temp_directory_path() / "bp-bench-core").string();
    engine = std::make_unique<platform::Engine>(cfg);
    engine->Init();
    app::BuildGameScene(*engine);
    game::SetCurrentMode(mode);  // read by the play field when it starts, on the first frame
    Frames(60);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->Frame();
  }
  game::GamePlay* gp() { return game::GamePlay::Instance(); }
  game::BlockShapeSpawner* spawner() { return game::BlockShapeSpawner::Instance(); }
  void Post(platform::InputEvent::Type t, Vec2 world) {
    engine->Post({t, {world.x, engine->GetScene().ScreenSize().y - world.y}});
  }
  // Puts a 3 x 3 square in container 0, presses it and lifts it over the board.
  void Lift() {
    platform::GameObject* c = spawner()->ShapeContainers[0].Get();
    for (platform::GameObject* ch : c->Children()) engine->GetScene().Destroy(ch);
    Frames(1);
    spawner()->CreateShapeWithID(c, 18);
    Frames(30);
    game::ShapeInfo* s = spawner()->ShapeInContainer(0);
    Vec2 p = s->gameObject()->WorldPosition();
    Post(platform::InputEvent::Type::PointerDown, p);
    Frames(1);
    Post(platform::InputEvent::Type::PointerMove, p + Vec2{0, 80});
    Frames(1);
  }
  // A pointer position over the board, swinging left and right with the frame number.
  Vec2 Over(int i) {
    platform::Rect a = gp()->CellAt(4, 1)->gameObject()->WorldRect();
    platform::Rect b = gp()->CellAt(4, 7)->gameObject()->WorldRect();
    float t = static_cast<float>(i % 120) / 60.f;
    if (t > 1) t = 2 - t;
    return Vec2::Lerp(a.Center(), b.Center(), t) - Vec2{0, a.h * 1.5f};
  }
};

void BM_FitTestNearlyFullBoard(benchmark::State& state) {
  Game g(false);
  auto* gp = g.gp();
  // Every cell filled but a scattered few: nothing larger than one block fits.
  for (game::Block* b : gp->blockGrid)
    if ((b->rowID * 7 + b->columnID * 3) % 11 != 0) b->ConvertToFilledBlock(0);
  std::vector<game::ShapeInfo*> shapes;
  for (size_t i = 0; i < 3; ++i)
    if (auto* s = g.spawner()->ShapeInContainer(i)) shapes.push_back(s);
  for (auto _ : state) benchmark::DoNotOptimize(gp->CanExistingBlocksPlaced(shapes));
}
BENCHMARK(BM_FitTestNearlyFullBoard);

// How much of the frame the damage tracking repainted since `since` (stats), on average per
// drawn frame, how often it repainted the whole frame, and how many scaled copies it made.
void RepaintCounters(benchmark::State& state, Game& g, const platform::SdlRenderer::Stats& since = {}) {
  auto* r = dynamic_cast<platform::SdlRenderer*>(g.engine->GetRenderer());
  if (!r) return;
  const auto st = r->GetStats();
  const Vec2 sz = r->OutputSize();
  const double frames =
      static_cast<double>(st.fullRepaints + st.partialRepaints - since.fullRepaints - since.partialRepaints);
  if (frames <= 0) return;
  state.counters["repainted_share"] = static_cast<double>(st.repaintedPixels - since.repaintedPixels) / (frames * sz.x * sz.y);
  state.counters["whole_repaints"] = static_cast<double>(st.fullRepaints - since.fullRepaints) / frames;
  state.counters["scaled_copies_made"] = static_cast<double>(st.scaledCopies - since.scaledCopies) / frames;
}

void BM_BusyFrame(benchmark::State& state) {
  Game g(state.range(0) != 0, state.range(0) == 2 ? Vec2{1080, 2400} : Vec2{720, 1280});
  auto* gp = g.gp();
  g.Lift();
  int i = 0;
  // Before each frame: keep a two-line cascade running (refill rows 8 and 9 and clear them
  // again every 30 frames) and move the pointer.
  auto prepare = [&] {
    if (i % 30 == 0) {
      for (int r = 8; r < 10; ++r)
        for (int c = 0; c < 10; ++c) gp->CellAt(r, c)->ConvertToFilledBlock(5);
      gp->BeginMove({}, {gp->GetEntireRow(8), gp->GetEntireRow(9)}, {}, false);
    }
    g.Post(platform::InputEvent::Type::PointerMove, g.Over(i++));
  };
  // Steady play is measured: first two whole swings of the pointer (eight clears), while
  // which the first frames fill the caches and grow the buffers they keep.
  while (i < 240) {
    prepare();
    g.engine->Frame();
  }
  long long mallocs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    prepare();
    state.ResumeTiming();
    const long long before = t_mallocs;
    g.engine->Frame();
    mallocs += t_mallocs - before;
  }
  state.counters["mallocs_per_frame"] =
      kMallocsCounted ? static_cast<double>(mallocs) / static_cast<double>(state.iterations()) : -1.0;
  state.counters["preview_cells"] = static_cast<double>(gp->highlightingBlocks.size());
  state.counters["held_blocks"] = gp->currentShape ? static_cast<double>(gp->currentShape->ShapeBlocks.size()) : -1.0;
  RepaintCounters(state, g);
}
BENCHMARK(BM_BusyFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_TimedGameSecond(benchmark::State& state) {
  Game g(true, {720, 1280}, game::GameMode::TIMED);
  g.Frames(120);  // the board and the shapes have settled
  const std::uint64_t before = g.engine->FramesDrawn();
  auto* r = dynamic_cast<platform::SdlRenderer*>(g.engine->GetRenderer());
  const platform::SdlRenderer::Stats since = r ? r->GetStats() : platform::SdlRenderer::Stats{};
  for (auto _ : state) g.Frames(60);
  RepaintCounters(state, g, since);
  state.counters["frames_drawn_per_second"] =
      static_cast<double>(g.engine->FramesDrawn() - before) / static_cast<double>(state.iterations());
  state.counters["timer_running"] = g.gp()->timeSlider && g.gp()->timeSlider->IsRunning() ? 1 : 0;
}
// A fixed count: a fast run would otherwise play the timed game past its end.
BENCHMARK(BM_TimedGameSecond)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_ClearAllocations(benchmark::State& state) {
  Game g(state.range(0) != 0);
  auto* gp = g.gp();
  auto clearTwo = [&] {
    for (int r = 8; r < 10; ++r)
      for (int c = 0; c < 10; ++c) gp->CellAt(r, c)->ConvertToFilledBlock(5);
    gp->BeginMove({}, {gp->GetEntireRow(8), gp->GetEntireRow(9)}, {}, false);
  };
  for (int k = 0; k < 4; ++k) {  // warm up: pools, caches and every sprite size drawn once
    clearTwo();
    g.Frames(40);
  }
  // The headless test doubles record every sound and vibration for the automation's `drain`;
  // their records are emptied (capacity kept) with the set-up, as a drain would.
  auto* sounds = dynamic_cast<platform::RecordingAudioDevice*>(g.engine->GetServices().audio);
  auto* vibrations = dynamic_cast<platform::RecordingVibration*>(g.engine->GetServices().vibration);
  long long allocations = 0, frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (sounds) sounds->played.clear();
    if (vibrations) vibrations->requests.clear();
    clearTwo();  // the set-up of the move (its record, its settled result and save) is not counted
    state.ResumeTiming();
    const long long before = g_allocations.load();
    g.Frames(40);
    allocations += g_allocations.load() - before;
    frames += 40;
  }
  state.counters["allocations_per_frame"] = static_cast<double>(allocations) / static_cast<double>(std::max(1LL, frames));
}
BENCHMARK(BM_ClearAllocations)->Arg(0)->Arg(1)->Iterations(20)->Unit(benchmark::kMillisecond);

// One placement through pointer events, counted from the press to 40 frames after the drop:
// a 3 x 3 square dropped on rows 7 to 9, columns 0 to 2, completing rows 8 and 9 (the other
// two containers keep their shapes, so nothing is dealt). The press, the drag, the drop's
// settled result and save, the clearing and the fit check are all counted; the set-up (the
// square dealt into its container, the rows filled) is not.
void BM_PlacementAllocations(benchmark::State& state) {
  Game g(false);
  auto* gp = g.gp();
  auto* sounds = dynamic_cast<platform::RecordingAudioDevice*>(g.engine->GetServices().audio);
  auto* vibrations = dynamic_cast<platform::RecordingVibration*>(g.engine->GetServices().vibration);
  long long allocations = 0, placed = 0;
  auto place = [&](bool count) {
    for (game::Block* b : gp->blockGrid) b->ClearBlock();
    for (int r = 8; r < 10; ++r)
      for (int c = 3; c < 10; ++c) gp->CellAt(r, c)->ConvertToFilledBlock(5);
    const int deal[] = {18, 0, 0};  // the square to drop; single blocks stay on offer
    for (size_t k = 0; k < 3; ++k) {
      platform::GameObject* container = g.spawner()->ShapeContainers[k].Get();
      for (platform::GameObject* ch : container->Children()) g.engine->GetScene().Destroy(ch);
    }
    g.Frames(1);
    for (size_t k = 0; k < 3; ++k) g.spawner()->CreateShapeWithID(g.spawner()->ShapeContainers[k].Get(), deal[k]);
    g.Frames(30);
    if (sounds) sounds->played.clear();
    if (vibrations) vibrations->requests.clear();
    game::ShapeInfo* s = g.spawner()->ShapeInContainer(0);
    const int movesBefore = gp->MoveCount;
    const long long before = g_allocations.load();
    // As the automation's drag: the first block ends over the centre of cell (7, 0).
    const Vec2 press = s->gameObject()->WorldPosition();
    g.Post(platform::InputEvent::Type::PointerDown, press);
    g.Frames(1);
    const Vec2 start = press + Vec2{0, 40};
    for (int i = 1; i <= 10; ++i) {
      platform::GameObject* so = s->gameObject();
      Vec2 corners[4];
      so->GetWorldCorners(corners);
      const Vec2 firstOffset = s->firstBlock.block->WorldPosition() - so->WorldPosition();
      const Vec2 target = gp->CellAt(7, 0)->gameObject()->WorldRect().Center() - firstOffset -
                          Vec2{0, (corners[1].y - corners[0].y) * 0.5f};
      g.Post(platform::InputEvent::Type::PointerMove, i == 1 ? start : Vec2::Lerp(start, target, static_cast<float>(i - 1) / 9.f));
      g.Frames(1);
    }
    g.Post(platform::InputEvent::Type::PointerUp, {0, 0});
    g.Frames(41);
    if (count) {
      allocations += g_allocations.load() - before;
      placed += gp->MoveCount - movesBefore;
    }
  };
  for (int k = 0; k < 4; ++k) place(false);  // warm up: pools and kept buffers
  for (auto _ : state) place(true);
  state.counters["allocations_per_placement"] = static_cast<double>(allocations) / static_cast<double>(std::max(1LL, placed));
  state.counters["placed"] = static_cast<double>(placed);
}
BENCHMARK(BM_PlacementAllocations)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_SteadyDragAllocations(benchmark::State& state) {
  Game g(true);
  g.Lift();
  for (int i = 0; i < 120; ++i) {  // warm the caches: every preview and sprite size drawn once
    g.Post(platform::InputEvent::Type::PointerMove, g.Over(i));
    g.Frames(1);
  }
  long long allocations = 0;
  for (auto _ : state) {
    const long long before = g_allocations.load();
    for (int i = 0; i < 600; ++i) {
      g.Post(platform::InputEvent::Type::PointerMove, g.Over(i));
      g.engine->Frame();
    }
    allocations = g_allocations.load() - before;
  }
  state.counters["allocations_per_600_frames"] = static_cast<double>(allocations);
}
BENCHMARK(BM_SteadyDragAllocations)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_SaveOnPause(benchmark::State& state) {
  Game g(false);
  game::SetCurrentMode(game::GameMode::BLAST);  // the scene starts a CLASSIC game; save as BLAST
  for (game::Block* b : g.gp()->blockGrid) {
    if ((b->rowID + b->columnID) % 7 == 0) b->ConvertToBomb(5);
    else b->ConvertToFilledBlock(b->columnID);
  }
  auto* progress = g.gp()->gameObject()->GetComponent<game::GameProgressManager>();
  for (auto _ : state) progress->SaveGame();
  state.counters["bytes"] = static_cast<double>(progress->BuildDocument().size());
  game::SetCurrentMode(game::GameMode::CLASSIC);
}
BENCHMARK(BM_SaveOnPause)->Unit(benchmark::kMicrosecond);

// Row 9 and column 9 full but for the corner of an L of five at their crossing, a few cells
// filled elsewhere.
game::Board CrossingBoard() {
  game::Board b(10, 10);
  for (int k = 0; k < 7; ++k) {
    b[b.Index(9, k)].filled = b[b.Index(k, 9)].filled = true;
    b[b.Index(9, k)].blockId = b[b.Index(k, 9)].blockId = 3;
  }
  for (int k = 0; k < 6; ++k) b[b.Index(k, k)].filled = true;
  return b;
}

void BM_RulesMove(benchmark::State& state) {
  namespace rules = game::rules;
  const game::Board start = CrossingBoard();
  game::Board board = start;
  const rules::Offset ell[] = {{0, 0}, {-1, 0}, {-2, 0}, {0, -1}, {0, -2}};  // anchored on (9, 9)
  std::vector<int> landing, drop, rows, columns, cleared;
  rules::UndoStep undo;
  for (std::vector<int>* v : {&landing, &drop, &rows, &columns, &cleared}) v->reserve(64);
  undo.placed.reserve(64);
  undo.cleared.reserve(64);
  undo.beforeDrop.reserve(64);
  long long allocations = 0, moves = 0;
  for (auto _ : state) {
    const long long before = g_allocations.load();
    board = start;
    if (!rules::LandingCells(board, ell, 9, 9, rules::Closed::Block, landing)) state.SkipWithError("no fit");
    rules::CompletedLines(board, landing, landing, rows, columns);
    rules::DropCells(board, landing, rows, columns, drop);
    rules::RecordDrop(board, drop, 4, undo);
    rules::Place(board, drop, 4);
    rules::CompletedLines(board, drop, {}, rows, columns);
    const int points = rules::MovePoints(static_cast<int>(drop.size()), static_cast<int>(rows.size() + columns.size()));
    rules::ClearedCells(board, rows, columns, cleared);
    rules::RecordCleared(board, cleared, undo);
    rules::Clear(board, cleared);
    benchmark::DoNotOptimize(points);
    benchmark::DoNotOptimize(board);
    allocations += g_allocations.load() - before;
    ++moves;
  }
  state.counters["allocations_per_move"] = static_cast<double>(allocations) / static_cast<double>(std::max(1LL, moves));
}
BENCHMARK(BM_RulesMove)->Unit(benchmark::kNanosecond);

void BM_RulesFitAnywhere(benchmark::State& state) {
  namespace rules = game::rules;
  game::Board board(10, 10);
  for (int i = 0; i < board.Size(); ++i) board[i].filled = (i % 10) % 3 != 0 || (i / 10) % 2 == 0;
  const rules::Offset bar[] = {{0, 0}, {0, 1}, {0, 2}};
  const rules::Offset square[] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
  const rules::Offset column[] = {{0, 0}, {1, 0}, {2, 0}};
  for (auto _ : state) {
    bool any = false;
    for (std::span<const rules::Offset> s : {std::span<const rules::Offset>(bar), std::span<const rules::Offset>(square),
                                             std::span<const rules::Offset>(column)})
      any = rules::FitsAnywhere(board, s, rules::Closed::Ignore) || any;
    benchmark::DoNotOptimize(any);
  }
}
BENCHMARK(BM_RulesFitAnywhere)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
