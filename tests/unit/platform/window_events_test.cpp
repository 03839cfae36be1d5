// The window backend's translation of SDL events into the engine's input events, with SDL's
// dummy video driver: events are pushed into SDL's queue and read back through PollEvents.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Backend.h"
#include "platform/render/DrawList.h"

namespace {

using platform::InputEvent;
using Type = InputEvent::Type;

// Feeds hand-made SDL events to the window backend and compares the input events that come out.
// The fixture opens a 540 x 960 window on SDL's dummy driver, so no display is needed, and empties
// the queue before a test begins. Small builders fill in SDL events, Push queues them, and
// ExpectTranslation polls once and checks type, position and order. The backend remembers held
// pointers and the minimised state between events, so the order of pushes matters.
struct Expected {
  Type type;
  float x = 0, y = 0;
};

class WindowEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    // Kept so that TearDown can restore the variable, or unset it if it was not there; the
    // environment is shared by the whole process.
    if (const char* v = std::getenv("SDL_VIDEODRIVER")) previousDriver_ = v;
    // Must happen before the backend is initialised, because SDL reads the driver name when its
    // video part starts.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    backend_ = platform::MakeBackend(false, platform::RenderBackend::Software);
    ASSERT_NE(backend_, nullptr);
    platform::BackendConfig config;
    config.size = {540, 960};
    config.render = platform::RenderBackend::Software;
    ASSERT_TRUE(backend_->Init(config)) << SDL_GetError();
    std::vector<InputEvent> startup;
    backend_->PollEvents(startup);  // whatever the driver raised while the window opened
  }
  void TearDown() override {
    // The backend goes first, so it shuts down under the same driver setting it was started with.
    backend_.reset();
    if (previousDriver_) setenv("SDL_VIDEODRIVER", previousDriver_->c_str(), 1);
    else unsetenv("SDL_VIDEODRIVER");
  }

  // The event is taken by value because SDL_PushEvent needs an address and copies from it. A
  // result of 1 means queued; 0 means an event filter dropped it. A failed assertion leaves only
  // this helper, and the test goes on.
  static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  static SDL_Event Of(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
  }
  static SDL_Event Key(SDL_Scancode code, bool repeat = false) {
    SDL_Event e = Of(SDL_KEYDOWN);
    e.key.keysym.scancode = code;
    e.key.keysym.sym = SDL_GetKeyFromScancode(code);
    e.key.repeat = repeat ? 1 : 0;
    return e;
  }
  static SDL_Event Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e = Of(type);
    // Motion and button data are different members of the SDL_Event union, so only the one that
    // matches the type may be filled. The button argument has no effect for a motion.
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
      e.motion.which = which;
    } else {
      e.button.x = x;
      e.button.y = y;
      e.button.button = button;
      e.button.which = which;
    }
    return e;
  }
  static SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e = Of(type);
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
  }
  static SDL_Event Window(Uint8 event) {
    SDL_Event e = Of(SDL_WINDOWEVENT);
    e.window.event = event;
    return e;
  }

  // Polls and compares with what the pushed events should have become, in order.
  void ExpectTranslation(const std::vector<Expected>& expected, const char* what) {
    std::vector<InputEvent> got;
    backend_->PollEvents(got);
    // Fatal on purpose: with unequal counts the loop below could index past the end of the
    // expected list.
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].type, expected[i].type) << what << ", event " << i;
      // Entries written without coordinates expect 0, 0, so events such as Back must leave the
      // position at zero.
      EXPECT_FLOAT_EQ(got[i].pos.x, expected[i].x) << what << ", event " << i;
      EXPECT_FLOAT_EQ(got[i].pos.y, expected[i].y) << what << ", event " << i;
    }
  }

  std::unique_ptr<platform::Backend> backend_;
  std::optional<std::string> previousDriver_;
};

TEST_F(WindowEvents, KeysAndLifecycleBecomeBackBackgroundForegroundAndQuit) {
  Push(Key(SDL_SCANCODE_ESCAPE));
  Push(Key(SDL_SCANCODE_ESCAPE, true));  // a held key repeats: one back press only
  Push(Key(SDL_SCANCODE_AC_BACK));
  Push(Key(SDL_SCANCODE_A));
  Push(Of(SDL_APP_WILLENTERBACKGROUND));
  Push(Of(SDL_APP_DIDENTERFOREGROUND));
  Push(Window(SDL_WINDOWEVENT_MINIMIZED));
  Push(Window(SDL_WINDOWEVENT_RESTORED));
  Push(Window(SDL_WINDOWEVENT_RESTORED));  // not minimised any more: nothing
  // The pushed event carries no size of its own, so the expected 540 x 960 has to come from the
  // window itself.
  Push(Window(SDL_WINDOWEVENT_SIZE_CHANGED));
  Push(Of(SDL_QUIT));
  ExpectTranslation({{Type::Back},
                     {Type::Back},
                     {Type::Background},
                     {Type::Foreground},
                     {Type::Background},
                     {Type::Foreground},
                     {Type::Resize, 540, 960},
                     {Type::Quit}},
                    "keys and lifecycle");
}

TEST_F(WindowEvents, TheLeftMouseButtonIsTheFingerAndOnlyAHeldPointerMoves) {
  Push(Mouse(SDL_MOUSEMOTION, 5, 5));                      // hovering: nothing
  // Neither reported nor counted as holding; otherwise the left press after it would not be the
  // first.
  Push(Mouse(SDL_MOUSEBUTTONDOWN, 100, 200, SDL_BUTTON_RIGHT));
  Push(Mouse(SDL_MOUSEBUTTONDOWN, 100, 200));
  Push(Mouse(SDL_MOUSEMOTION, 110, 220));
  // SDL also sends touches as mouse events marked with this id. Without the check, one touch would
  // be reported twice.
  Push(Mouse(SDL_MOUSEMOTION, 120, 240, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));  // SDL's copy of a touch
  Push(Mouse(SDL_MOUSEBUTTONUP, 130, 250));
  Push(Mouse(SDL_MOUSEBUTTONUP, 130, 250));                // already up: nothing
  ExpectTranslation({{Type::PointerDown, 100, 200}, {Type::PointerMove, 110, 220}, {Type::PointerUp, 130, 250}},
                    "mouse");
}

TEST_F(WindowEvents, OneFingerAtATimeInWindowPixels) {
  // SDL gives finger positions as fractions of the window: 0.5 x 540 = 270 and 0.25 x 960 = 240.
  Push(Finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f));
  Push(Finger(SDL_FINGERDOWN, 8, 0.1f, 0.1f));   // a second finger is ignored
  Push(Mouse(SDL_MOUSEBUTTONDOWN, 10, 10));      // so is the mouse while a finger is down
  Push(Finger(SDL_FINGERMOTION, 8, 0.2f, 0.2f));
  Push(Finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f));
  // Lifting the ignored finger must not end the press; only finger 7, which started it, can do
  // that.
  Push(Finger(SDL_FINGERUP, 8, 0.2f, 0.2f));
  Push(Finger(SDL_FINGERUP, 7, 1.0f, 1.0f));
  ExpectTranslation({{Type::PointerDown, 270, 240}, {Type::PointerMove, 270, 480}, {Type::PointerUp, 540, 960}},
                    "fingers");
}

// In software the window's own surface keeps the game's pixels between frames: frames that
// change only part of the picture, a letterboxed column (drawn in a retained frame) and the
// way back, each read back whole, show what was drawn and nothing left from before, also
// after a resize that gave the window a new, blank surface.
TEST_F(WindowEvents, TheSoftwareWindowShowsEachFrameWholeThroughResizesAndLetterboxing) {
  platform::Renderer* renderer = backend_->GetRenderer();
  ASSERT_NE(renderer, nullptr);
  SDL_Window* window = SDL_GetWindowFromID(1);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  const platform::Color bg{0.2f, 0.4f, 0.6f, 1}, box{1, 0.5f, 0, 1};
  // One opaque box, 100 pixels a side, its bottom-left corner at (x, y) in world pixels.
  auto frame = [&](float x, float y) {
    platform::DrawList l;
    l.background = bg;
    const platform::Vec2 c[4] = {{x, y}, {x, y + 100}, {x + 100, y + 100}, {x + 100, y}};
    l.AddQuad(0, nullptr, 0, c, {0, 0, 1, 1}, box);
    renderer->Submit(l);
  };
  auto expectFrame = [&](float x, float y, const char* what) {
    std::vector<std::uint8_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(renderer->ReadPixels(px, w, h)) << what;
    const platform::Vec2 size = backend_->ScreenSize();
    ASSERT_EQ(w, static_cast<int>(size.x)) << what;
    ASSERT_EQ(h, static_cast<int>(size.y)) << what;
    int wrong = 0;
    for (int row = 0; row < h; row += 7)
      for (int col = 0; col < w; col += 7) {
        const float wx = static_cast<float>(col) + 0.5f, wy = static_cast<float>(h - row) - 0.5f;
        if (std::abs(wx - x) < 2 || std::abs(wx - x - 100) < 2 || std::abs(wy - y) < 2 || std::abs(wy - y - 100) < 2) continue;
        const bool in = wx > x && wx < x + 100 && wy > y && wy < y + 100;
        const platform::Color c = in ? box : bg;
        const std::uint8_t* p = &px[(static_cast<size_t>(row) * w + col) * 4];
        const auto near = [](std::uint8_t v, float f) { return std::abs(static_cast<int>(v) - static_cast<int>(f * 255.f + 0.5f)) <= 1; };
        if (!near(p[0], c.r) || !near(p[1], c.g) || !near(p[2], c.b)) ++wrong;
      }
    EXPECT_EQ(wrong, 0) << what;
  };
  auto resize = [&](int w, int h) {
    SDL_SetWindowSize(window, w, h);
    std::vector<InputEvent> got;
    backend_->PollEvents(got);
  };
  frame(100, 100);
  expectFrame(100, 100, "first frame");
  frame(300, 600);
  expectFrame(300, 600, "the box moved");
  resize(1000, 800);  // wider than 3:4: a column of 600 x 800 in the middle
  EXPECT_FLOAT_EQ(backend_->ScreenSize().x, 600);
  frame(300, 600);
  expectFrame(300, 600, "letterboxed");
  frame(50, 50);
  expectFrame(50, 50, "letterboxed, the box moved");
  resize(540, 960);
  frame(50, 50);
  expectFrame(50, 50, "back to the whole window, the same frame as before");
  resize(540, 960 + 1);
  resize(540, 960);
  frame(50, 50);
  expectFrame(50, 50, "the same frame after a resize there and back");
}

}  // namespace
