#include "platform/web/BrowserLoop.h"

#ifdef __EMSCRIPTEN__

#include <emscripten.h>
#include <emscripten/html5.h>

#include "platform/Engine.h"
#include "platform/PreferenceStore.h"
#include "platform/Services.h"

// Keeps the runtime functions SDL's inline JavaScript calls (library.js).
extern "C" void bp_web_runtime_deps();

namespace platform::web {

namespace {

// Everything the page keeps between frames. It lives as long as the page; the browser's
// callbacks reach it through the pointer handed to them, so there is no global.
struct Page {
  std::unique_ptr<Engine> engine;
  AutomationHandler automation;
  std::string answer;  // the last automation answer, read by the page before the next call
  bool firstFrameSeen = false;
  bool quitHandled = false;
  bool pageLeft = false;  // the browser is leaving the page: nothing may navigate any more
  // Presses of the browser's back button not yet handed to the game: one a frame, as a phone
  // delivers its key, since presses that reached the same frame would count as one.
  int backsWaiting = 0;
};

// More presses than this waiting at once are a held key, not a player's count.
constexpr int kMaxBacksWaiting = 8;

// Reports the first drawn frame, the frames run and the running frame's main-thread time to the page (the
// measurements in the README read them), passes a change of the data folder on to the
// browser's storage, and lets the page go once the game has quit.
void AfterFrame(Page& page, double frameMs) {
  if (!page.firstFrameSeen && page.engine->FramesDrawn() > 0) {
    page.firstFrameSeen = true;
    EM_ASM({
      Module.bpFirstFrame = performance.now();
      if (Module.bpOnFirstFrame) Module.bpOnFirstFrame();
    });
  }
  EM_ASM({ Module.bpLastFrameMs = $0; Module.bpFrames = (Module.bpFrames || 0) + 1; Module.bpStorage.tick(); }, frameMs);
  if (page.engine->QuitRequested() && !page.quitHandled) {
    page.quitHandled = true;
    emscripten_cancel_main_loop();
    if (page.pageLeft) EM_ASM({ Module.bpStorage.flush(); });
    else EM_ASM({ Module.bpStorage.flush(); Module.bpLeave(); });
  }
}

void BrowserFrame(void* arg) {
  Page& page = *static_cast<Page*>(arg);
  if (page.quitHandled) return;
  if (page.backsWaiting > 0) {
    --page.backsWaiting;
    page.engine->Post({InputEvent::Type::Back, {}});
  }
  const double start = emscripten_get_now();
  page.engine->Frame();
  AfterFrame(page, emscripten_get_now() - start);
}

}  // namespace

void RunInBrowser(std::unique_ptr<Engine> engine, AutomationHandler automation) {
  // Owned by the page from here on: the browser keeps calling its frame callback until the
  // page goes away, and nothing returns to free it before then.
  bp_web_runtime_deps();
  Page* page = new Page;
  page->engine = std::move(engine);
  page->automation = std::move(automation);
  // SDL takes the page's `beforeunload` for the app's end, but the page goes on running (and
  // drawing frames) until the next page replaces it, and may stay when that navigation is
  // cancelled. Quitting there made the game leave the page on its own in the middle of a
  // reload or a link followed (the history stepped back under the navigation the player
  // asked for). The page's own `pagehide` and `visibilitychange` end and save the game.
  emscripten_set_beforeunload_callback(nullptr, nullptr);
  EM_ASM({ Module.bpAttach($0); }, page);
  // No frame rate given: one frame per display refresh (requestAnimationFrame).
  emscripten_set_main_loop_arg(BrowserFrame, page, 0, 0);
}

}  // namespace platform::web

// ---- functions the page calls ------------------------------------------------------------------
extern "C" {

// One automation line; the answer stays valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* bp_web_automation(void* p, const char* line) {
  auto& page = *static_cast<platform::web::Page*>(p);
  if (!page.automation) return "{\"error\":\"no automation on this page\",\"ok\":false}";
  page.answer = page.automation(line ? std::string_view(line) : std::string_view());
  return page.answer.c_str();
}

// The page's lifecycle: 0 hidden, 1 shown again, 2 left for good, 3 the browser's back button,
// 4 the data given to another tab of the game (the game ends here as when quitting, saved
// first, and the page stays where it is).
EMSCRIPTEN_KEEPALIVE void bp_web_lifecycle(void* p, int what) {
  auto& page = *static_cast<platform::web::Page*>(p);
  if (page.quitHandled) return;
  using T = platform::InputEvent::Type;
  switch (what) {
    case 0:
      page.engine->Post({T::Background, {}});
      break;
    case 1:
      page.engine->Post({T::Foreground, {}});
      break;
    case 2:
    case 4:
      page.pageLeft = true;
      page.engine->Post({T::Quit, {}});
      break;
    case 3:
      if (page.backsWaiting < platform::web::kMaxBacksWaiting) ++page.backsWaiting;
      return;  // handed to the game by the next frames like any key
    default:
      return;
  }
  // A hidden or closing page gets no more frame callbacks: the event is handled now, so the
  // running game is saved before the page stores its files.
  const double start = emscripten_get_now();
  page.engine->Frame();
  platform::web::AfterFrame(page, emscripten_get_now() - start);
  EM_ASM({ Module.bpStorage.flush(); });
}

// The outcome of a write of the data folder to the browser's storage (see datafolder.js): 1
// landed, 0 refused, -1 the data now belongs to another tab. The store's failing spell starts
// at a refused write (the protocol answers "ok": false from then on, the player sees the
// notice) and ends at the next write that lands; a tab that let the data go fails every
// write from then on (its screen says why).
EMSCRIPTEN_KEEPALIVE void bp_web_storage_result(void* p, int outcome, const char* message) {
  auto& page = *static_cast<platform::web::Page*>(p);
  platform::PreferenceStore* prefs = page.engine->GetServices().prefs;
  if (!prefs) return;
  const std::string why = message && *message ? message : "the browser's storage refused the write";
  if (outcome == 1) prefs->ReportBackingWritten();
  else if (outcome == 0) prefs->ReportBackingFailure(why);
  else prefs->ReportBackingGone(why);
}

}  // extern "C"

#endif  // __EMSCRIPTEN__
