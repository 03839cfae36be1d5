// The SDL backends behind MakeBackend: a resizable portrait window (letterboxed so the layout
// stays portrait, mouse and touch as one pointer, Escape and the Android back key as Back,
// window and app lifecycle as Background/Foreground/Quit), and a headless one (no window;
// a software-rendered surface of the configured size, or no renderer at all).
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "platform/Backend.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/render/FontSet.h"
#include "platform/sdl/SdlRenderer.h"

namespace platform {

namespace {

// SDL_ttf and SDL_image are set up once while any backend lives, so several engines can be
// created and destroyed in one process (tests do).
class SdlLibraries {
 public:
  SdlLibraries() {
    if (count_++ == 0) {
      if (TTF_Init() != 0) Log::Error(std::string("SDL_ttf could not start: ") + TTF_GetError());
      if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) Log::Error(std::string("SDL_image has no PNG support: ") + IMG_GetError());
    }
  }
  ~SdlLibraries() {
    if (--count_ == 0) {
      IMG_Quit();
      TTF_Quit();
    }
  }
  SdlLibraries(const SdlLibraries&) = delete;
  SdlLibraries& operator=(const SdlLibraries&) = delete;

 private:
  static inline int count_ = 0;
};

// The name of the OpenGL renderer behind an SDL renderer when it rasterises on the CPU
// (Mesa's llvmpipe, softpipe or swrast, or another "Software Rasterizer"); empty otherwise,
// and for renderers that are not OpenGL. The renderer's context is current after creation.
std::string CpuRasteriser(SDL_Renderer* r) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(r, &info) != 0 || !info.name || std::strncmp(info.name, "opengl", 6) != 0) return {};
  using GetString = const unsigned char* (SDLCALL*)(unsigned int);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!getString) return {};
  constexpr unsigned int kGlRenderer = 0x1F01;
  const unsigned char* name = getString(kGlRenderer);
  if (!name) return {};
  const std::string s(reinterpret_cast<const char*>(name));
  std::string lower = s;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* cpu : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
    if (lower.find(cpu) != std::string::npos) return s;
  return {};
}

// Video drivers that give a window a surface of its own in memory (X11's shared images,
// Windows' DIBs), which the software renderer draws on and shows as it is. Elsewhere SDL
// would show the software renderer's pixels through a texture of an accelerated renderer.
bool WindowSystemHasSurfaces() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "windows") == 0);
}

// The font families of fonts.xml become the renderer's per-character fallbacks.
void SetFallbackFonts(SdlRenderer& r) {
  FontSet fonts;
  Resources res;
  if (auto xml = res.LoadText("fonts.xml")) fonts.LoadFromXml(*xml);
  std::vector<std::string> regular, bold;
  for (const FontSet::Family& f : fonts.Families()) {
    regular.push_back(f.regular);
    bold.push_back(f.bold);
  }
  if (regular.empty()) {
    regular.push_back("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    bold.push_back("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
  }
  r.SetFallbackFonts(std::move(regular), std::move(bold));
}

int ToPixels(float v) { return std::isfinite(v) ? static_cast<int>(std::lround(std::clamp(v, 1.f, 16384.f))) : 540; }

// ---- headless --------------------------------------------------------------------------------

class HeadlessBackend final : public Backend {
 public:
  explicit HeadlessBackend(RenderBackend render) : render_(render) {}
  ~HeadlessBackend() override {
    renderer_.reset();  // textures and fonts go before the libraries and the surface
    if (surface_) SDL_FreeSurface(surface_);
  }

  bool Init(const BackendConfig& config) override {
    size_ = {static_cast<float>(ToPixels(config.size.x)), static_cast<float>(ToPixels(config.size.y))};
    if (render_ == RenderBackend::None) return true;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, ToPixels(size_.x), ToPixels(size_.y), 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface_) {
      Log::Error(std::string("Cannot create the headless surface: ") + SDL_GetError());
      return false;
    }
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface_);
    if (!r) {
      Log::Error(std::string("Cannot create the software renderer: ") + SDL_GetError());
      return false;
    }
    renderer_ = std::make_unique<SdlRenderer>(r, false);
    renderer_->SetTargetSurface(surface_);
    SetFallbackFonts(*renderer_);
    renderer_->SetRasterCacheFolder(config.rasterCacheFolder);
    return true;
  }
  Vec2 ScreenSize() const override { return size_; }
  Renderer* GetRenderer() override { return renderer_.get(); }
  void PollEvents(std::vector<InputEvent>&) override {}
  bool IsWindowed() const override { return false; }

 private:
  RenderBackend render_;
  SdlLibraries libraries_;
  Vec2 size_{540, 960};
  SDL_Surface* surface_ = nullptr;
  std::unique_ptr<SdlRenderer> renderer_;
};

// ---- window ----------------------------------------------------------------------------------

class WindowBackend final : public Backend {
 public:
  explicit WindowBackend(RenderBackend render) : render_(render) {}
  ~WindowBackend() override {
    renderer_.reset();
    if (window_) SDL_DestroyWindow(window_);
    libraries_.reset();
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }

  bool Init(const BackendConfig& config) override {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // Touch and mouse are one pointer: touches arrive as finger events, so the mouse events
    // SDL synthesises from them are ignored (and the mouse makes no touches).
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      Log::Error(std::string("Cannot start SDL video: ") + SDL_GetError());
      return false;
    }
    videoStarted_ = true;
    wakeEvent_ = SDL_RegisterEvents(1);
    if (wakeEvent_ == static_cast<Uint32>(-1)) wakeEvent_ = 0;
    libraries_ = std::make_unique<SdlLibraries>();
    window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, ToPixels(config.size.x),
                               ToPixels(config.size.y), SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
      Log::Error(std::string("Cannot open the window: ") + SDL_GetError());
      return false;
    }
    SDL_SetWindowMinimumSize(window_, 180, 240);
    SDL_Renderer* r = nullptr;
    std::string why = "software drawing asked for (--render software)";
    std::string kept;  // set when an accelerated renderer stays although it is on the CPU
    const bool ownSurface = WindowSystemHasSurfaces();
    if (render_ != RenderBackend::Software) {
      r = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
      if (!r) {
        why = std::string("no accelerated renderer (") + SDL_GetError() + ")";
      } else if (const std::string cpu = CpuRasteriser(r); !cpu.empty()) {
        // An OpenGL that rasterises on the CPU runs every draw through shaders compiled for
        // the CPU (the compiler alone costs more memory than the whole game), while the
        // software renderer repaints only what changed, on the window's own surface where
        // the window system has one. SDL_RENDER_DRIVER, when set, is the user's choice.
        const char* forced = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
        if (forced && *forced) {
          kept = "OpenGL on a CPU rasteriser (" + cpu + "), kept: SDL_RENDER_DRIVER is " + forced;
        } else if (!ownSurface) {
          kept = "OpenGL on a CPU rasteriser (" + cpu + "), kept: the window system has no window surface to draw on";
        } else {
          SDL_DestroyRenderer(r);
          r = nullptr;
          why = "the accelerated renderer is OpenGL on a CPU rasteriser (" + cpu + "), slower and larger than drawing in software";
        }
      }
    }
    if (!r) {
      // The window's surface is the software renderer's target, shown as it is (not through
      // a texture of another renderer, which SDL would otherwise pick for it).
      if (ownSurface) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
      r = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
      if (r) Log::Info("Renderer: software, " + why);
      software_ = r != nullptr;
    } else {
      SDL_RendererInfo info{};
      if (!kept.empty()) Log::Info("Renderer: " + kept);
      else if (SDL_GetRendererInfo(r, &info) == 0) Log::Info(std::string("Renderer: ") + (info.name ? info.name : "?") + ", accelerated");
    }
    if (!r) {
      Log::Error(std::string("Cannot create a renderer: ") + SDL_GetError());
      return false;
    }
    renderer_ = std::make_unique<SdlRenderer>(r, true);
    SetFallbackFonts(*renderer_);
    renderer_->SetRasterCacheFolder(config.rasterCacheFolder);
    UpdateViewport();
    return true;
  }

  Vec2 ScreenSize() const override { return {static_cast<float>(viewport_.w), static_cast<float>(viewport_.h)}; }
  Renderer* GetRenderer() override { return renderer_.get(); }
  bool IsWindowed() const override { return true; }

  void PollEvents(std::vector<InputEvent>& out) override {
    if (held_) {
      held_ = false;
      Handle(heldEvent_, out);
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) Handle(e, out);
  }

  double WaitForEvents(double seconds) override {
    if (held_ || !(seconds > 0)) return 0;
    const Uint64 start = SDL_GetPerformanceCounter();
    // The event that ends the wait is kept for the next poll. Whole milliseconds, rounded up,
    // so a scheduled call is due when the wait ends; beyond a day is "until an event".
    int got = 0;
    if (seconds >= 86400.0) {
      got = SDL_WaitEvent(&heldEvent_);
    } else {
      const int ms = static_cast<int>(std::ceil(seconds * 1000.0));
      got = SDL_WaitEventTimeout(&heldEvent_, ms);
    }
    if (got == 1) held_ = true;
    return static_cast<double>(SDL_GetPerformanceCounter() - start) / static_cast<double>(SDL_GetPerformanceFrequency());
  }

  void Wake() override {
    if (wakeEvent_ == 0) return;
    SDL_Event e{};
    e.type = wakeEvent_;
    SDL_PushEvent(&e);
  }

 private:
  // The game's viewport: the whole drawable area, or a centred 3:4 column of it when the
  // window is wider than that (dark bars on both sides).
  void UpdateViewport() {
    int dw = 0, dh = 0;
    SDL_GetRendererOutputSize(renderer_->Native(), &dw, &dh);
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    dw = std::max(dw, 1);
    dh = std::max(dh, 1);
    int vw = dw;
    if (static_cast<long long>(dw) * 4 > static_cast<long long>(dh) * 3) vw = std::max(1, dh * 3 / 4);
    viewport_ = {(dw - vw) / 2, 0, vw, dh};
    scaleX_ = ww > 0 ? static_cast<float>(dw) / static_cast<float>(ww) : 1.f;
    scaleY_ = wh > 0 ? static_cast<float>(dh) / static_cast<float>(wh) : 1.f;
    windowW_ = static_cast<float>(std::max(ww, 1));
    windowH_ = static_cast<float>(std::max(wh, 1));
    renderer_->SetViewport(viewport_);
  }

  // Window coordinates (points) to viewport pixels, top-left origin.
  Vec2 ToViewport(float wx, float wy) const {
    return {wx * scaleX_ - static_cast<float>(viewport_.x), wy * scaleY_ - static_cast<float>(viewport_.y)};
  }

  void Pointer(std::vector<InputEvent>& out, InputEvent::Type type, Vec2 p) { out.push_back({type, p}); }

  void Handle(const SDL_Event& e, std::vector<InputEvent>& out) {
    switch (e.type) {
      case SDL_QUIT:
      case SDL_APP_TERMINATING:
        out.push_back({InputEvent::Type::Quit, {}});
        break;
      case SDL_APP_WILLENTERBACKGROUND:
        out.push_back({InputEvent::Type::Background, {}});
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        out.push_back({InputEvent::Type::Foreground, {}});
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            // In software the window's surface is made anew at the new size, blank.
            if (software_) renderer_->OnTargetsReset();
            UpdateViewport();
            out.push_back({InputEvent::Type::Resize, ScreenSize()});
            break;
          case SDL_WINDOWEVENT_MINIMIZED:
            minimised_ = true;
            out.push_back({InputEvent::Type::Background, {}});
            break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_MAXIMIZED:
          case SDL_WINDOWEVENT_SHOWN:
            if (minimised_) {
              minimised_ = false;
              out.push_back({InputEvent::Type::Foreground, {}});
            }
            break;
          case SDL_WINDOWEVENT_EXPOSED:
            renderer_->Represent();
            break;
          default:
            break;
        }
        break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET:
        // The retained frame is gone; a resize to the same size makes the engine redraw.
        renderer_->OnTargetsReset();
        out.push_back({InputEvent::Type::Resize, ScreenSize()});
        break;
      case SDL_KEYDOWN:
        if (!e.key.repeat && (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE || e.key.keysym.scancode == SDL_SCANCODE_AC_BACK ||
                              e.key.keysym.sym == SDLK_AC_BACK))
          out.push_back({InputEvent::Type::Back, {}});
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && !fingerDown_) {
          mouseDown_ = true;
          Pointer(out, InputEvent::Type::PointerDown, ToViewport(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
        }
        break;
      case SDL_MOUSEMOTION:
        // Only a held pointer moves anything; hovering wakes nothing up.
        if (e.motion.which != SDL_TOUCH_MOUSEID && mouseDown_)
          Pointer(out, InputEvent::Type::PointerMove, ToViewport(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && mouseDown_) {
          mouseDown_ = false;
          Pointer(out, InputEvent::Type::PointerUp, ToViewport(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
        }
        break;
      case SDL_FINGERDOWN:
        if (!fingerDown_ && !mouseDown_) {
          fingerDown_ = true;
          finger_ = e.tfinger.fingerId;
          Pointer(out, InputEvent::Type::PointerDown, FingerPos(e));
        }
        break;
      case SDL_FINGERMOTION:
        if (fingerDown_ && e.tfinger.fingerId == finger_) Pointer(out, InputEvent::Type::PointerMove, FingerPos(e));
        break;
      case SDL_FINGERUP:
        if (fingerDown_ && e.tfinger.fingerId == finger_) {
          fingerDown_ = false;
          Pointer(out, InputEvent::Type::PointerUp, FingerPos(e));
        }
        break;
      default:
        break;
    }
  }

  // Finger positions are normalised to the window.
  Vec2 FingerPos(const SDL_Event& e) const { return ToViewport(e.tfinger.x * windowW_, e.tfinger.y * windowH_); }

  RenderBackend render_;
  bool videoStarted_ = false;
  bool software_ = false;  // SDL's software renderer on the window's surface
  std::unique_ptr<SdlLibraries> libraries_;
  SDL_Window* window_ = nullptr;
  std::unique_ptr<SdlRenderer> renderer_;
  SDL_Rect viewport_{0, 0, 540, 960};
  float scaleX_ = 1, scaleY_ = 1, windowW_ = 1, windowH_ = 1;
  bool held_ = false;
  SDL_Event heldEvent_{};
  Uint32 wakeEvent_ = 0;  // pushed by Wake (any thread); carries nothing
  bool minimised_ = false;
  bool mouseDown_ = false;
  bool fingerDown_ = false;
  SDL_FingerID finger_ = 0;
};

}  // namespace

bool ShowErrorMessageBox(const std::string& title, const std::string& text) {
  return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr) == 0;
}

std::unique_ptr<Backend> MakeBackend(bool headless, RenderBackend render) {
  if (headless) return std::make_unique<HeadlessBackend>(render);
  if (render == RenderBackend::None) Log::Info("A window always draws; --render none applies to headless runs only");
  return std::make_unique<WindowBackend>(render == RenderBackend::None ? RenderBackend::Auto : render);
}

}  // namespace platform
