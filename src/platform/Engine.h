// The engine: owns the platform services, the scene, the backend and the renderer, and runs
// frames in the fixed order described in Scene.h (events; start; tick; scheduled calls;
// routines; tweens; late tick; layout and rendering; end-of-frame routines; destruction).
//
// Frames are driven either by RunLoop (window: real time; headless: virtual time) or one at
// a time by Frame() (the automation protocol and tests). Input can be posted from outside and
// is handled at the start of the next frame like platform input.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/Backend.h"
#include "platform/Clock.h"
#include "platform/DataFolderLock.h"
#include "platform/Input.h"
#include "platform/PreferenceStore.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "platform/render/DrawList.h"
#include "platform/render/FontSet.h"
#include "platform/render/Sprite.h"

namespace platform {

class AudioDevice;
class EventSystem;

struct EngineConfig {
  bool headless = true;
  bool virtualTime = true;
  BackendConfig backend;
  std::string dataDir;    // "" : the platform's user data folder
  std::string assetDir;   // "" : Resources::DefaultAssetDir()
  std::optional<std::uint64_t> seed;
  std::string lang;       // language code replacing the device language ("" : the device's)
  bool recordDevices = true;  // recording audio/vibration/links (tests, automation)
  bool inMemoryStore = false; // tests: a store that is never written to disk
  // Rasterised sprites kept in the data folder between runs (not with an in-memory store, nor
  // where the data folder is synchronised whole, as in the browser).
  bool keepRasters = true;
};

class Engine : public AppControl {
 public:
  explicit Engine(EngineConfig config);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Locks the data folder, opens the store, starts the backend and audio, loads fonts. False
  // when another process holds the data folder or the backend cannot start (the error is
  // logged).
  bool Init();
  // Init found the data folder held by another process.
  bool DataFolderInUse() const { return dataFolderInUse_; }

  Scene& GetScene() { return *scene_; }
  Services& GetServices() { return services_; }
  const EngineConfig& Config() const { return config_; }
  const std::string& DataDir() const override { return dataDir_; }
  Renderer* GetRenderer();

  // One whole frame.
  void Frame();
  // Runs frames until quit (or `maxFrames` frames when >= 0). Returns the exit code.
  // In a window the loop sleeps in the backend while nothing moves (see IdleSeconds); with
  // `maxFrames` >= 0 every frame is drawn and presented and the loop quits after that many
  // presents (start-up measurements).
  int RunLoop(int maxFrames = -1);
  // How long the loop may sleep before the next frame: 0 when something moves or waits (a
  // change since the last frame was drawn, a change drawn by the last frame, a tween, a
  // routine waiting for a frame, posted input or tasks), otherwise the time until the next
  // scheduled call or timed routine is due (infinity: nothing is due; only an event wakes).
  double IdleSeconds();

  void Post(InputEvent e) {
    pending_.push_back(e);
    if (backend_) backend_->Wake();
  }
  // Runs `task` on the main thread at the start of the next frame; callable from any thread.
  void PostToMainThread(std::function<void()> task);

  void SetTargetFrameRate(int fps) override { targetFps_ = fps > 0 ? fps : 60; }
  int TargetFrameRate() const { return targetFps_; }

  void RequestQuit() { quit_ = true; }
  // Makes SIGINT and SIGTERM quit regularly: the next frame handles them like a Quit event
  // (the process's own signal handlers; the real binary installs them, tests do not), a
  // window's loop asleep until its next event is woken at once (the handler only writes to a
  // pipe; a thread of its own wakes the loop), and standard input reads as ended from then
  // on, so the automation session ends too.
  static void InstallQuitSignalHandlers();
  // Quits now as the platform would: the app goes to the background (so the running game is
  // saved), components get their quit notification, and the run loop ends.
  void QuitApplication() override { HandleEvent({InputEvent::Type::Quit, {}}); }
  bool QuitRequested() const { return quit_; }

  // Writes the last drawn frame as PNG; false without a renderer.
  bool SaveScreenshot(const std::string& path);
  // Forces the next frame to be drawn even if nothing changed.
  void ForceRedraw() { forceRedraw_ = true; }
  std::uint64_t FramesDrawn() const { return framesDrawn_; }
  // Frames run so far, drawn or not.
  std::uint64_t FramesRun() const { return framesRun_; }
  const DrawList& LastDrawList() const { return drawList_; }

  // Replaces the backend before Init (tests); the engine owns it.
  void SetBackend(std::unique_ptr<Backend> b) { backend_ = std::move(b); }
  // Replaces the audio device before Init; the engine shares it.
  void SetAudioDevice(std::shared_ptr<AudioDevice> a) { audio_ = std::move(a); }

 private:
  void HandleEvent(const InputEvent& e);
  // The scene's event system, found once and kept while it stays alive and enabled.
  EventSystem* Dispatcher();
  void ApplicationPause(bool paused);

  EngineConfig config_;
  std::string dataDir_;
  Services services_;
  DataFolderLock dataLock_;  // held for the life of the engine; released after the store closes
  bool dataFolderInUse_ = false;
  PreferenceStore prefs_;
  std::unique_ptr<Resources> resources_;
  Random random_;
  InputState input_;
  std::unique_ptr<SpriteLibrary> sprites_;
  FontSet fonts_;
  std::unique_ptr<Backend> backend_;
  std::shared_ptr<AudioDevice> audio_;
  std::unique_ptr<VibrationService> vibration_;
  std::unique_ptr<LinkOpener> links_;
  std::unique_ptr<NetworkStatus> network_;
  std::unique_ptr<DeviceLanguage> language_;
  std::unique_ptr<AnalyticsClient> analytics_;
  std::unique_ptr<CloudServices> cloud_;
  std::unique_ptr<TimeSource> timeSource_;
  std::unique_ptr<Scene> scene_;
  std::vector<InputEvent> pending_;
  std::vector<InputEvent> handling_;  // the posted events being handled this frame
  std::vector<InputEvent> polled_;
  std::mutex tasksMutex_;
  std::vector<std::function<void()>> tasks_;
  std::vector<std::function<void()>> runningTasks_;
  DrawList drawList_;
  std::uint64_t lastChange_ = ~0ull;
  std::uint64_t framesDrawn_ = 0;
  std::uint64_t framesRun_ = 0;
  bool drewLastFrame_ = false;  // the last frame drew a change (an Update-driven animation may go on)
  Ref<EventSystem> dispatcher_;
  bool forceRedraw_ = true;
  bool quit_ = false;
  bool quitSent_ = false;  // components got their quit notification (sent once)
  int targetFps_ = 60;
  std::chrono::steady_clock::time_point created_ = std::chrono::steady_clock::now();
  bool paused_ = false;
  bool initialised_ = false;
};

}  // namespace platform
