// Scene, routines: starting, resuming and stopping the coroutines hosted by components.
#include "platform/Scene.h"

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/SceneRecords.h"

namespace platform {

// ==== routines =============================================================================

namespace {
// Free lists of coroutine frames by size class (64-byte steps up to 4 KiB); larger frames go
// to the heap directly. One set per thread; blocks go back to the system when it ends.
class FramePool {
 public:
  static constexpr std::size_t kStep = 64, kClasses = 64;
  ~FramePool() {
    for (auto& list : free_)
      for (void* p : list) ::operator delete(p);
  }
  // A recycled block may have served another size of its class, so new blocks get the class's full
  // size: 100 bytes is class 1 and takes 128.
  void* Take(std::size_t size) {
    const std::size_t c = Class(size);
    if (c >= kClasses) return ::operator new(size);
    if (free_[c].empty()) return ::operator new((c + 1) * kStep);
    void* p = free_[c].back();
    free_[c].pop_back();
    return p;
  }
  // size must be the one given to Take, since it alone picks the list.
  void Give(void* p, std::size_t size) noexcept {
    const std::size_t c = Class(size);
    if (c >= kClasses) {
      ::operator delete(p);
      return;
    }
    try {
      // Growing the list can throw and this function is noexcept, so the block is then freed
      // instead of kept.
      free_[c].push_back(p);
    } catch (...) {
      ::operator delete(p);
    }
  }

 private:
  // Subtracting 1 keeps exact multiples in the smaller class: 64 gives 0, 65 gives 1, 4096 gives
  // 63, and 4097 gives 64, which is past the lists.
  static std::size_t Class(std::size_t size) { return size == 0 ? 0 : (size - 1) / kStep; }
  std::vector<void*> free_[kClasses];
};
FramePool& Frames() {
  thread_local FramePool pool;
  return pool;
}
}  // namespace

void* Routine::promise_type::operator new(std::size_t size) { return Frames().Take(size); }
void Routine::promise_type::operator delete(void* p, std::size_t size) noexcept { Frames().Give(p, size); }

// Rethrows the current exception to learn its type, logs it and swallows it. ResumeRoutine has no
// guard around resume(), so an exception that got out would leave running set and
// routineStepDepth_ raised.
void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& ex) {
    Log::Error(std::string("Routine failed: ") + ex.what());
  } catch (...) {
    Log::Error("Routine failed with an unknown exception");
  }
}

// Records what the routine waits for; RunRoutines and RunEndOfFrame compare it with the clock
// later. Seconds 0.5 awaited in frame 10 at time 2.0 gives readyFrame 11 and wakeAt 2.5, so even a
// zero wait lasts until the next frame.
void Routine::promise_type::Awaiter::await_suspend(std::coroutine_handle<>) noexcept {
  RoutineState* s = p->state;
  if (!s) return;
  Scene* scene = s->scene;
  const Clock& clk = scene->GetClock();
  s->wait = kind;
  switch (kind) {
    case WaitKind::Frame:
      s->readyFrame = clk.FrameCount() + 1;
      break;
    case WaitKind::EndOfFrame:
      // A routine started during the end-of-frame pass joins the list that pass is still walking;
      // the + 1 keeps it from being resumed again in the same pass.
      s->readyFrame = scene->InEndOfFrame() ? clk.FrameCount() + 1 : clk.FrameCount();
      break;
    case WaitKind::Seconds:
      s->readyFrame = clk.FrameCount() + 1;
      s->wakeAt = clk.Time() + amount;
      break;
    case WaitKind::RealSeconds:
      s->readyFrame = clk.FrameCount() + 1;
      s->wakeAt = clk.RealTime() + amount;
      break;
    case WaitKind::None:
      break;
  }
}

// Runs the first step before returning. The result is 0 when the routine is refused or has already
// ended in that step. host must not be null.
RoutineId Scene::StartRoutine(Component* host, Routine routine) {
  if (!routine.Valid()) return 0;
  GameObject* o = host->gameObject();
  if (!o || !o->activeInHierarchy_ || host->IsDestroying()) {
    Log::Error(FormatIndexed("Coroutine couldn't be started because the game object '{0}' is inactive!",
                             {o ? std::string_view(o->Name()) : std::string_view("?")}));
    return 0;
  }
  std::unique_ptr<RoutineState> st;
  if (freeRoutines_.empty()) {
    st = std::make_unique<RoutineState>();
  } else {
    st = std::move(freeRoutines_.back());
    freeRoutines_.pop_back();
    *st = RoutineState{};
  }
  st->handle = routine.Release();
  st->handle.promise().state = st.get();
  st->host = Ref<Component>(host);
  st->hostRaw = host;
  st->id = nextRoutineId_++;
  st->scene = this;
  RoutineState* raw = st.get();
  // Listed before its first step, so a stop call made from inside that step finds it. The record
  // itself stays put when nested starts grow the list.
  routines_.push_back(std::move(st));
  ResumeRoutine(*raw);
  return raw->done ? 0 : raw->id;
}

void Scene::ResumeRoutine(RoutineState& s) {
  if (s.done || s.cancelled || !s.handle) return;
  s.running = true;
  s.wait = WaitKind::None;
  // Keeps CompactRoutines from recycling records while a step, possibly a nested one, still uses
  // them.
  ++routineStepDepth_;
  s.handle.resume();
  --routineStepDepth_;
  s.running = false;
  // The routine is suspended now, so a frame that StopState could only mark as cancelled can be
  // destroyed.
  if (s.handle.done() || s.cancelled) {
    s.handle.destroy();
    s.handle = {};
    s.done = true;
  }
}

static void StopState(RoutineState& s) {
  if (s.done) return;
  if (s.running) {
    s.cancelled = true;  // destroyed when it next suspends
    return;
  }
  if (s.handle) {
    auto h = s.handle;
    // Cleared before destroy(), because destructors of the routine's locals may stop it again;
    // that call then finds done set and returns.
    s.handle = {};
    s.done = true;
    h.destroy();
  }
  s.done = true;
}

void Scene::StopRoutine(const Component* host, RoutineId id) {
  if (id == 0) return;
  for (size_t i = 0; i < routines_.size(); ++i) {
    RoutineState& s = *routines_[i];
    if (s.id == id && s.hostRaw == host) {
      StopState(s);
      return;
    }
  }
}

void Scene::StopRoutinesOf(const Component* host) {
  for (size_t i = 0; i < routines_.size(); ++i) {
    RoutineState& s = *routines_[i];
    if (s.hostRaw == host && !s.done) StopState(s);
  }
}

// Routines whose host is gone are stopped too, whichever object they belonged to.
void Scene::StopRoutinesOfObject(const GameObject* o) {
  for (size_t i = 0; i < routines_.size(); ++i) {
    RoutineState& s = *routines_[i];
    if (s.done) continue;
    Component* h = s.host.Get();
    if (!h || h->gameObject() == o) StopState(s);
  }
}

void Scene::RunRoutines() {
  const std::uint64_t frame = clock_.FrameCount();
  const double now = clock_.Time() + kTimeEpsilon;
  const double real = clock_.RealTime() + kTimeEpsilon;
  for (size_t i = 0; i < routines_.size(); ++i) {
    RoutineState& s = *routines_[i];
    if (s.done || s.running) continue;
    if (!s.host) {
      StopState(s);
      continue;
    }
    bool ready = false;
    switch (s.wait) {
      case WaitKind::Frame: ready = frame >= s.readyFrame; break;
      case WaitKind::Seconds: ready = frame >= s.readyFrame && now >= s.wakeAt; break;
      case WaitKind::RealSeconds: ready = frame >= s.readyFrame && real >= s.wakeAt; break;
      // End-of-frame waits are left to RunEndOfFrame.
      default: break;
    }
    if (ready) ResumeRoutine(s);
  }
  CompactRoutines();
}

void Scene::RunEndOfFrame() {
  const std::uint64_t frame = clock_.FrameCount();
  inEndOfFrame_ = true;
  for (size_t i = 0; i < routines_.size(); ++i) {
    RoutineState& s = *routines_[i];
    if (s.done || s.running || s.wait != WaitKind::EndOfFrame) continue;
    if (!s.host) {
      StopState(s);
      continue;
    }
    if (frame >= s.readyFrame) ResumeRoutine(s);
  }
  inEndOfFrame_ = false;
  CompactRoutines();
}

// Live records keep their order: with A ended, B live, C ended and D live, B and D move to slots 0
// and 1.
void Scene::CompactRoutines() {
  if (routineStepDepth_ > 0) return;
  // Ended routines' records go back to the pool for the next ones.
  size_t keep = 0;
  for (size_t i = 0; i < routines_.size(); ++i) {
    if (routines_[i]->done && !routines_[i]->running) {
      routines_[i]->host.Reset();
      freeRoutines_.push_back(std::move(routines_[i]));
      continue;
    }
    if (keep != i) routines_[keep] = std::move(routines_[i]);
    ++keep;
  }
  routines_.resize(keep);
}

size_t Scene::RoutineCount() const {
  size_t n = 0;
  for (auto& s : routines_)
    if (!s->done) ++n;
  return n;
}

}  // namespace platform
