// The browser's side of the platform layer: runs an engine under the page's frame callback
// (the browser calls one frame per display refresh; nothing blocks), and connects the page's
// lifecycle to the app's: a hidden page is the app in the background, `pagehide` is quitting
// (or the background when the page may come back from the browser's cache), the browser's
// back button is the back key, and the data handed to another tab of the game is quitting
// too. The data folder lives in the in-memory file system and the page's own writer
// (datafolder.js) copies it to IndexedDB after every change the game makes, and at once when
// the page is hidden or left; each copy's outcome comes back to the preference store, so a
// refused one is a failed write as on a full disk. Only the web build compiles the
// implementation.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

class Engine;

namespace web {

// The folder of the page's persistent storage (mounted by the page before main starts).
inline constexpr const char* kDataDir = "/data";

// Answers one automation protocol line with one JSON line.
using AutomationHandler = std::function<std::string(std::string_view)>;

// Hands the initialised engine to the browser and returns; the page then owns it for the
// rest of its life. The automation function becomes the page's `blockpuzzle.automation`.
void RunInBrowser(std::unique_ptr<Engine> engine, AutomationHandler automation);

}  // namespace web
}  // namespace platform
