// Timed routines: C++20 coroutines started on a component. A routine runs at once up to its
// first wait, then continues in the routine step of later frames:
//   co_await WaitFrame{};             the next frame
//   co_await WaitEndOfFrame{};        the end of this frame (after rendering)
//   co_await WaitSeconds{0.5f};       scaled game seconds (always at least one frame)
//   co_await WaitRealSeconds{1.f};    real seconds (always at least one frame)
// A routine stops when its host object is deactivated or destroyed, or when stopped by its
// handle; stopping destroys the coroutine frame (its locals' destructors run), deferred to its
// next suspension when a routine stops itself.
#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>

namespace platform {

struct WaitFrame {};
struct WaitEndOfFrame {};
struct WaitSeconds {
  float seconds;
};
struct WaitRealSeconds {
  float seconds;
};

enum class WaitKind { None, Frame, EndOfFrame, Seconds, RealSeconds };

struct RoutineState;

class Routine {
 public:
  struct promise_type {
    RoutineState* state = nullptr;  // set by the scheduler before the first resume

    // Coroutine frames come from per-size free lists (made once, reused by later routines), so
    // starting a routine in steady play allocates nothing once they have grown.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    struct Awaiter {
      promise_type* p;
      WaitKind kind;
      double amount;
      bool await_ready() const noexcept { return false; }
      void await_suspend(std::coroutine_handle<>) noexcept;
      void await_resume() const noexcept {}
    };
    Awaiter await_transform(WaitFrame) { return {this, WaitKind::Frame, 0}; }
    Awaiter await_transform(WaitEndOfFrame) { return {this, WaitKind::EndOfFrame, 0}; }
    Awaiter await_transform(WaitSeconds w) { return {this, WaitKind::Seconds, w.seconds}; }
    Awaiter await_transform(WaitRealSeconds w) { return {this, WaitKind::RealSeconds, w.seconds}; }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (h_) h_.destroy();
  }

  Handle Release() { return std::exchange(h_, {}); }
  bool Valid() const { return static_cast<bool>(h_); }

 private:
  Handle h_;
};

// Identifies a started routine; 0 is "none".
using RoutineId = std::uint64_t;

}  // namespace platform
