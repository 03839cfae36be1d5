#include "platform/Engine.h"

#include <SDL.h>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <limits>
#include <mutex>
#include <thread>

#include "platform/Log.h"
#include "platform/render/DrawList.h"
#include "platform/render/Png.h"
#include "platform/services/DeviceServices.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Layout.h"
#include "platform/ui/UiRender.h"

namespace platform {

namespace fs = std::filesystem;

// Provided by the audio backend: the SDL audio device, or a recording one.
std::shared_ptr<AudioDevice> MakeAudioDevice(bool recording);

namespace {
// Set by the handler of SIGINT and SIGTERM; the next frame quits.
volatile std::sig_atomic_t quitSignal = 0;
// The handler's wake-up: it writes one byte here (write is async-signal-safe), and a thread
// of its own reads it and wakes the loop of the running engine, which may be asleep until
// the next event.
int quitPipe[2] = {-1, -1};
std::mutex wakeMutex;
Backend* wakeTarget = nullptr;  // the backend of the engine that runs; guarded by wakeMutex

// Standard input then reads as ended, so a reader waiting for its next line (the automation
// protocol) returns at once instead of blocking until input arrives; a read already in
// progress returns early as well (no SA_RESTART). Only async-signal-safe calls here.
extern "C" void OnQuitSignal(int) {
  quitSignal = 1;
  const int saved = errno;
  const int null = open("/dev/null", O_RDONLY);
  if (null >= 0) {
    dup2(null, STDIN_FILENO);
    if (null != STDIN_FILENO) close(null);
  }
  if (quitPipe[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(quitPipe[1], &byte, 1);  // full pipe: a wake-up is already on its way
  }
  errno = saved;
}

#ifndef __EMSCRIPTEN__
// Runs on its own thread for the life of the process; the quit signals are blocked there, so
// they interrupt the main thread's wait for input instead. (The page has no threads and no
// signals.)
void WakeOnQuitSignals() {
  char byte = 0;
  while (true) {
    const ssize_t n = read(quitPipe[0], &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    std::lock_guard<std::mutex> lock(wakeMutex);
    if (wakeTarget) wakeTarget->Wake();
  }
}
#endif

// The watcher of the handler's pipe, started once the display is up (by then the process has
// threads of its own anyway): until a process starts its first thread, the C library skips the
// locks of stdio and malloc, and opening the window (the X input method reads the compose
// table a character at a time) is markedly faster so. A signal before it starts is not lost:
// its byte waits in the pipe.
void StartQuitSignalWatcher() {
#ifndef __EMSCRIPTEN__
  static std::once_flag started;
  if (quitPipe[0] < 0) return;
  std::call_once(started, [] {
    // The watcher starts with the quit signals blocked (a new thread inherits the mask).
    sigset_t quits, before;
    sigemptyset(&quits);
    sigaddset(&quits, SIGINT);
    sigaddset(&quits, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &quits, &before);
    std::thread(WakeOnQuitSignals).detach();
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
  });
#endif
}
}  // namespace

void Engine::InstallQuitSignalHandlers() {
#ifndef __EMSCRIPTEN__
  if (quitPipe[0] < 0 && pipe2(quitPipe, O_CLOEXEC) == 0)
    fcntl(quitPipe[1], F_SETFL, fcntl(quitPipe[1], F_GETFL) | O_NONBLOCK);  // the handler never waits
#endif
  struct sigaction sa {};
  sa.sa_handler = OnQuitSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: a read waiting for input returns, so the caller can quit
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
}

Engine::Engine(EngineConfig config) : config_(std::move(config)), random_(config_.seed ? *config_.seed : Random::SystemSeed()) {}

Engine::~Engine() {
  {
    std::lock_guard<std::mutex> lock(wakeMutex);
    if (backend_ && wakeTarget == backend_.get()) wakeTarget = nullptr;
  }
  // A background start still running posts to this engine (and wakes the backend): it ends
  // before anything goes.
  cloud_.reset();
  // The scene goes first: its components may still reach the services while being destroyed.
  scene_.reset();
  backend_.reset();
  audio_.reset();
  prefs_.Close();
  dataLock_.Release();  // the folder is free once the store is closed
}


Renderer* Engine::GetRenderer() { return backend_ ? backend_->GetRenderer() : nullptr; }

namespace {
// Milliseconds since `t`, then restarts `t` (start-up stage timings for the debug log).
long long Lap(std::chrono::steady_clock::time_point& t) {
  const auto now = std::chrono::steady_clock::now();
  const long long us = std::chrono::duration_cast<std::chrono::microseconds>(now - t).count();
  t = now;
  return us;
}
void LogStage(const char* stage, long long us) {
  if (Log::DebugEnabled()) Log::Debug(std::string("Start-up: ") + stage + " " + std::to_string(us / 1000.0) + " ms");
}
}  // namespace

bool Engine::Init() {
  if (initialised_) return true;
  auto lap = std::chrono::steady_clock::now();
  // Data folder and preference store.
  if (!config_.dataDir.empty()) {
    dataDir_ = config_.dataDir;
  } else if (char* p = SDL_GetPrefPath("blockpuzzle", "blockpuzzle")) {
    dataDir_ = p;
    SDL_free(p);
  } else {
    dataDir_.assign(1, '.');
  }
  std::error_code ec;
  fs::create_directories(dataDir_, ec);
  if (!config_.inMemoryStore) {
    // One data folder has one writer: a second game on it would overwrite what this one
    // writes (and the other way round).
    switch (dataLock_.Take(dataDir_)) {
      case DataFolderLock::Result::Taken: break;
      case DataFolderLock::Result::HeldElsewhere:
        dataFolderInUse_ = true;
        Log::Error("Another copy of the game is running on the data folder " + dataDir_ + "; this one does not start");
        return false;
      case DataFolderLock::Result::Unavailable:
        Log::Info("The data folder " + dataDir_ + " cannot hold a lock file; starting without one");
        break;
    }
  }
  if (config_.inMemoryStore) prefs_.Open(":memory:");
  else prefs_.Open((fs::path(dataDir_) / "prefs.db").string());

  LogStage("data folder and preference store", Lap(lap));

  resources_ = std::make_unique<Resources>(config_.assetDir.empty() ? Resources::DefaultAssetDir() : config_.assetDir);
  sprites_ = std::make_unique<SpriteLibrary>((fs::path(resources_->AssetDir()) / "sprites").string());
  if (auto xml = resources_->LoadText("fonts.xml")) fonts_.LoadFromXml(*xml);
  else Log::Error("fonts.xml is missing; using DejaVu Sans only");

  LogStage("resources, sprite library and font list", Lap(lap));

  // Rasterised sprites are kept in the data folder, beside (never inside) the store; a store
  // kept in memory leaves no files, so neither does the cache.
  if (config_.keepRasters && !config_.inMemoryStore && config_.backend.rasterCacheFolder.empty())
    config_.backend.rasterCacheFolder = (fs::path(dataDir_) / "raster-cache").string();
  if (!backend_) backend_ = MakeBackend(config_.headless, config_.backend.render);
  if (!backend_ || !backend_->Init(config_.backend)) {
    Log::Error("The display backend could not start");
    return false;
  }
  LogStage(config_.headless ? "headless backend" : "window and renderer", Lap(lap));
  {
    // A quit signal wakes this engine's loop (the latest engine started, in a test that has
    // several).
    std::lock_guard<std::mutex> lock(wakeMutex);
    wakeTarget = backend_.get();
  }
  StartQuitSignalWatcher();
  if (!audio_) audio_ = MakeAudioDevice(config_.recordDevices);
  LogStage("audio device", Lap(lap));
  if (config_.recordDevices) {
    vibration_ = std::make_unique<RecordingVibration>();
    links_ = std::make_unique<RecordingLinks>();
  } else {
    vibration_ = MakeDeviceVibration();
    links_ = MakeSystemLinkOpener();
  }
  network_ = MakeNetworkStatus(config_.recordDevices);
  language_ = MakeDeviceLanguage(config_.lang);
  analytics_ = MakeAnalyticsClient((fs::path(dataDir_) / "analytics.jsonl").string());
  cloud_ = MakeCloudServices(this, config_.recordDevices);

  timeSource_ = config_.virtualTime ? std::unique_ptr<TimeSource>(new VirtualTimeSource())
                                    : std::unique_ptr<TimeSource>(new RealTimeSource());

  services_.prefs = &prefs_;
  services_.resources = resources_.get();
  services_.random = &random_;
  services_.audio = audio_.get();
  services_.sprites = sprites_.get();
  services_.input = &input_;
  services_.app = this;
  services_.vibration = vibration_.get();
  services_.links = links_.get();
  services_.network = network_.get();
  services_.language = language_.get();
  services_.analytics = analytics_.get();
  services_.cloud = cloud_.get();

  scene_ = std::make_unique<Scene>(&services_);
  scene_->MakeCurrent();
  scene_->SetScreenSize(backend_->ScreenSize());
  LogStage("services and scene", Lap(lap));
  initialised_ = true;
  return true;
}

void Engine::PostToMainThread(std::function<void()> task) {
  {
    std::lock_guard<std::mutex> lock(tasksMutex_);
    tasks_.push_back(std::move(task));
  }
  if (backend_) backend_->Wake();
}

EventSystem* Engine::Dispatcher() {
  EventSystem* es = dispatcher_.Get();
  if (!es || !es->IsActiveAndEnabled()) {
    es = scene_->FindObjectOfType<EventSystem>(false);
    dispatcher_ = Ref<EventSystem>(es);
  }
  return es;
}

void Engine::ApplicationPause(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  scene_->SendApplicationPause(paused);
}

void Engine::HandleEvent(const InputEvent& e) {
  const Vec2 screen = scene_->ScreenSize();
  const Vec2 world{e.pos.x, screen.y - e.pos.y};
  switch (e.type) {
    case InputEvent::Type::PointerDown:
      input_.SetHeld(true);
      if (EventSystem* es = Dispatcher()) es->PointerDown(world);
      break;
    case InputEvent::Type::PointerMove:
      if (EventSystem* es = Dispatcher()) es->PointerMove(world);
      break;
    case InputEvent::Type::PointerUp:
      input_.SetHeld(false);
      if (EventSystem* es = Dispatcher()) es->PointerUp(world);
      break;
    case InputEvent::Type::Back:
      input_.SetBack();
      break;
    case InputEvent::Type::Background:
      ApplicationPause(true);
      break;
    case InputEvent::Type::Foreground:
      ApplicationPause(false);
      break;
    case InputEvent::Type::Quit:
      // Closing the app is going to the background first, so the running game is saved.
      // Several quit requests in a row (a signal during the end of a session) quit once.
      if (!quitSent_) {
        quitSent_ = true;
        ApplicationPause(true);
        scene_->SendApplicationQuit();
      }
      quit_ = true;
      break;
    case InputEvent::Type::Resize:
      scene_->SetScreenSize(e.pos);
      scene_->MarkDirty();
      break;
  }
}

void Engine::Frame() {
  if (!initialised_) return;
  input_.BeginFrame();
  // The frame's time is taken before its events: the frame that brings the app back from
  // the background still holds game time, so the time spent away never reaches the game.
  scene_->BeginFrame(timeSource_->NextFrameDelta(), paused_);

  // 1. platform events, then posted input, then tasks posted from other threads.
  polled_.clear();
  backend_->PollEvents(polled_);
  for (const InputEvent& e : polled_) HandleEvent(e);
  if (quitSignal && !quitSent_) HandleEvent({InputEvent::Type::Quit, {}});
  if (!pending_.empty()) {
    // Two buffers that trade places keep their capacity: posting input every frame (a drag
    // driven by automation) allocates nothing once both have grown.
    handling_.swap(pending_);
    for (const InputEvent& e : handling_) HandleEvent(e);
    handling_.clear();
  }
  {
    std::lock_guard<std::mutex> lock(tasksMutex_);
    runningTasks_.swap(tasks_);
  }
  for (auto& t : runningTasks_) t();
  runningTasks_.clear();

  // 2-7.
  scene_->RunStarts();
  scene_->RunUpdates();
  scene_->RunScheduled();
  scene_->RunRoutines();
  scene_->RunTweens();
  scene_->RunLateUpdates();

  // 8. layout, then drawing when something changed: a change marks the scene (widgets,
  // tweens, objects, the window's size), and an unchanged screen is neither drawn nor
  // presented.
  scene_->SetScreenSize(backend_->ScreenSize());
  RunLayout(*scene_);
  drewLastFrame_ = false;
  ++framesRun_;
  if (Renderer* r = backend_->GetRenderer()) {
    bool changed = scene_->ChangeCounter() != lastChange_ || scene_->IsAnimating();
    if (forceRedraw_ || changed) {
      const auto drawStart = std::chrono::steady_clock::now();
      BuildDrawList(*scene_, fonts_, drawList_);
      r->Submit(drawList_);
      if (framesDrawn_ > 0 && Log::DebugEnabled())
        Log::Debug("Presented a frame at monotonic " +
                   std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                      std::chrono::steady_clock::now().time_since_epoch())
                                      .count()) +
                   " ns");
      if (framesDrawn_ == 0 && Log::DebugEnabled()) {
        auto t = drawStart;
        LogStage("first frame drawn and presented", Lap(t));
        // On the steady (monotonic) clock, for measurements against another process's start.
        Log::Debug("First frame presented at monotonic " +
                   std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count()) + " ns");
      }
      drewLastFrame_ = changed;
      lastChange_ = scene_->ChangeCounter();
      forceRedraw_ = false;
      if (++framesDrawn_ == 1) {
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - created_);
        Log::Info("First frame drawn " + std::to_string(ms.count()) + " ms after the engine was created");
      }
    }
  }

  // 9-10.
  scene_->RunEndOfFrame();
  scene_->FlushDestroyed();
}

double Engine::IdleSeconds() {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  if (quit_ || !pending_.empty()) return 0;
  {
    std::lock_guard<std::mutex> lock(tasksMutex_);
    if (!tasks_.empty()) return 0;
  }
  const Scene::NextWake w = scene_->NextDue();
  const Clock& clk = scene_->GetClock();
  // In the background game time stands still: nothing on it comes due, no animation moves
  // and nothing needs drawing, so the loop sleeps until an event (or a call due in real
  // time) wakes it.
  if (paused_) return w.realTime < kInfinity ? std::max(0.0, w.realTime - clk.RealTime()) : kInfinity;
  if (forceRedraw_ || drewLastFrame_ || scene_->ChangeCounter() != lastChange_ || w.now) return 0;
  double wait = kInfinity;
  // Game time runs at real speed (the game never changes the time scale).
  if (w.gameTime < kInfinity) wait = std::min(wait, (w.gameTime - clk.Time()) / std::max(1e-6f, clk.TimeScale()));
  if (w.realTime < kInfinity) wait = std::min(wait, w.realTime - clk.RealTime());
  return std::max(0.0, wait);
}

int Engine::RunLoop(int maxFrames) {
  using clock = std::chrono::steady_clock;
  const bool window = !config_.virtualTime && backend_->IsWindowed();
  // A measured run in a window counts presented frames, each frame drawn.
  const bool countPresents = window && maxFrames >= 0;
  const std::uint64_t drawnBefore = framesDrawn_;
  int frames = 0;
  while (!quit_ && (maxFrames < 0 || frames < maxFrames)) {
    auto start = clock::now();
    if (countPresents || (maxFrames >= 0 && frames == maxFrames - 1)) forceRedraw_ = true;
    Frame();
    if (countPresents) {
      frames = static_cast<int>(framesDrawn_ - drawnBefore);
      continue;
    }
    ++frames;
    if (!window) continue;
    // Frame pacing while something moves; a sleep until the next due time while nothing does.
    const double budget = 1.0 / targetFps_;
    const double spent = std::chrono::duration<double>(clock::now() - start).count();
    const double idle = IdleSeconds();
    if (idle <= 0 && budget - spent > 0) {
      // Something moves: the rest of the frame is slept out whatever arrives meanwhile, so a
      // renderer that does not wait for the display (software) still draws at the frame
      // rate, not at the rate of the pointer's events; they are handled in the next frame.
      std::this_thread::sleep_for(std::chrono::duration<double>(budget - spent));
      continue;
    }
    const double wait = std::max(idle, budget - spent);
    if (wait <= 0) continue;
    const double slept = backend_->WaitForEvents(wait);
    if (idle > 0) timeSource_->AllowGap(slept);
  }
  if (Log::DebugEnabled())
    Log::Debug("Loop: " + std::to_string(framesRun_) + " frames run, " + std::to_string(framesDrawn_) + " drawn and presented");
  return 0;
}

bool Engine::SaveScreenshot(const std::string& path) {
  Renderer* r = GetRenderer();
  if (!r) return false;
  RunLayout(*scene_);
  BuildDrawList(*scene_, fonts_, drawList_);
  r->Submit(drawList_);
  std::vector<std::uint8_t> px;
  int w = 0, h = 0;
  if (!r->ReadPixels(px, w, h)) return false;
  return WritePng(path, px, w, h);
}

}  // namespace platform
