// A platform backend: where frames are shown and input comes from. The window backend runs a
// resizable portrait SDL window (letterboxed so the layout stays portrait); the headless one
// has no window and renders in software (or not at all). Game code never sees which.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Input.h"
#include "platform/Math.h"

namespace platform {

class Renderer;

enum class RenderBackend { Auto, Software, None };

struct BackendConfig {
  Vec2 size{540, 960};  // window size (or headless screen size) in pixels
  RenderBackend render = RenderBackend::Auto;
  std::string title = "Block Puzzle";
  std::string rasterCacheFolder;  // where rasterised sprites are kept between runs; empty: nowhere
};

class Backend {
 public:
  virtual ~Backend() = default;
  // False (with an error logged) when the backend cannot start.
  virtual bool Init(const BackendConfig& config) = 0;
  // Size of the game viewport in pixels.
  virtual Vec2 ScreenSize() const = 0;
  // Null when nothing is drawn (--render none).
  virtual Renderer* GetRenderer() = 0;
  // Appends pending platform events (pointer positions in viewport pixels, top-left origin).
  virtual void PollEvents(std::vector<InputEvent>& out) = 0;
  // Idle: sleep until an event arrives or `seconds` pass (windowed backends; infinity: until
  // an event). Returns the seconds actually slept.
  virtual double WaitForEvents(double /*seconds*/) { return 0; }
  // Ends a WaitForEvents early; callable from any thread (work posted to the main thread).
  virtual void Wake() {}
  virtual bool IsWindowed() const = 0;
};

}  // namespace platform

namespace platform {
// The backend for a configuration: a window, or headless (software rendering or none).
// Implemented by the SDL backends; returns nullptr when the kind is not available.
std::unique_ptr<Backend> MakeBackend(bool headless, RenderBackend render);
// A message box with one button, for a window that cannot start; false when the system has
// no way to show one (no display).
bool ShowErrorMessageBox(const std::string& title, const std::string& text);
}  // namespace platform
