// Scheduled calls, routines, tweens and event hubs: the ordering rules the game relies on.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/Event.h"
#include "platform/Scene.h"

using namespace platform;

namespace {

struct Host : Component {
  std::vector<std::string> log;
};

// A Fadeable that keeps its alpha in a plain member, so a fade can be driven without any widget.
// It starts opaque at 1.
struct Alpha : Component, Fadeable {
  float a = 1;
  float GetAlpha() const override { return a; }
  void SetAlpha(float v) override { a = v; }
};

// Each test gets its own scene, so the routine, call and tween counts start from zero. The scene
// must stay declared before obj and host, because members are initialised in declaration order and
// both are made from it.
class TimingTest : public ::testing::Test {
 protected:
  Scene scene;
  GameObject* obj = scene.CreateObject("Host");
  Host* host = obj->AddComponent<Host>();
  // The tests count 60 ticks to a second, so 6 frames are 0.1 s and 30 frames are 0.5 s.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) scene.Tick();
  }
};

// ---- scheduled calls ---------------------------------------------------------------------

TEST_F(TimingTest, ZeroDelayRunsOnTheNextFrameNeverInsideTheCaller) {
  scene.Tick();
  host->Invoke("now", 0.f, [&] { host->log.push_back("ran"); });
  EXPECT_TRUE(host->log.empty());
  EXPECT_TRUE(host->IsInvoking("now"));
  scene.Tick();
  EXPECT_EQ(host->log.size(), 1u);
  EXPECT_FALSE(host->IsInvoking("now"));
}

TEST_F(TimingTest, CallsRunInDueTimeOrderAndCancelByName) {
  // The calls are registered out of time order, so a list run in registration order would give c,
  // a, b and fail.
  host->Invoke("c", 0.3f, [&] { host->log.push_back("c"); });
  host->Invoke("a", 0.1f, [&] { host->log.push_back("a"); });
  host->Invoke("b", 0.2f, [&] { host->log.push_back("b"); });
  // Shares its due time with "b", so the cancellation below has to pick by name and leave the
  // other call alone.
  host->Invoke("x", 0.2f, [&] { host->log.push_back("x"); });
  host->CancelInvoke("x");
  Frames(30);
  EXPECT_EQ(host->log, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(TimingTest, RepeatingCallKeepsItsPeriodAndCanCancelItself) {
  int ticks = 0;
  // First call at 0.1 s, then one every 0.1 s, so the fifth falls at 0.5 s.
  host->InvokeRepeating("tick", 0.1f, 0.1f, [&] {
    // Cancels the entry whose callback is running at this moment. The scheduler must neither run
    // it again nor lose its place in the list.
    if (++ticks == 5) host->CancelInvoke("tick");
  });
  Frames(6);  // 0.1 s
  EXPECT_EQ(ticks, 1);
  // This makes 60 frames, or 1 s, in all. Without the cancellation there would be about twice as
  // many calls as the five expected.
  Frames(6 * 9);
  EXPECT_EQ(ticks, 5);
  EXPECT_FALSE(host->IsInvoking("tick"));
}

TEST_F(TimingTest, ScheduledCallsDieWithTheirComponentButSurviveDeactivation) {
  int ran = 0;
  host->Invoke("later", 0.05f, [&] { ++ran; });
  obj->SetActive(false);
  // Five frames are about 0.083 s, past the 0.05 s delay, and the object is inactive for all of
  // them.
  Frames(5);
  EXPECT_EQ(ran, 1);
  obj->SetActive(true);
  host->Invoke("later", 0.05f, [&] { ++ran; });
  // The second call is still pending here, as no frame has passed since it was scheduled. The
  // count staying at 1 shows it was dropped.
  scene.Destroy(obj);
  Frames(5);
  EXPECT_EQ(ran, 1);
}

// ---- routines ----------------------------------------------------------------------------

Routine Steps(Host* h) {
  // Logged inside StartRoutine itself: the body runs at once up to its first wait.
  h->log.push_back("begin");
  co_await WaitFrame{};
  h->log.push_back("frame");
  co_await WaitSeconds{0.1f};
  h->log.push_back("seconds");
  co_await WaitEndOfFrame{};
  h->log.push_back("eof");
}

TEST_F(TimingTest, RoutineRunsToItsFirstWaitThenFollowsTheFrames) {
  RoutineId id = host->StartRoutine(Steps(host));
  // Zero is the id returned when a routine was not started, so a started one must have another.
  EXPECT_NE(id, 0u);
  EXPECT_EQ(host->log, (std::vector<std::string>{"begin"}));
  scene.Tick();
  EXPECT_EQ(host->log.back(), "frame");
  Frames(5);
  EXPECT_EQ(host->log.back(), "frame");
  scene.Tick();  // 0.1 s after the wait began (6 frames)
  EXPECT_EQ(host->log.back(), "eof");  // end of frame follows within the same frame
  // The last tick logged both "seconds" and "eof", which makes four entries with "begin" and
  // "frame".
  EXPECT_EQ(host->log.size(), 4u);
  EXPECT_EQ(scene.RoutineCount(), 0u);
}

// Never returns by itself, so the Guard's destructor runs when the coroutine frame is destroyed.
// The count then reads as two numbers: the units say how often the body ran, the added 100 says
// that its locals are gone.
Routine Forever(Host* h, int* count) {
  struct Guard {
    int* c;
    ~Guard() { *c += 100; }
  } g{count};
  for (;;) {
    ++*count;
    co_await WaitFrame{};
  }
  (void)h;
}

TEST_F(TimingTest, RoutinesStopWithDeactivationDestructionOrByHandle) {
  int a = 0, b = 0, c = 0;
  host->StartRoutine(Forever(host, &a));
  RoutineId idb = host->StartRoutine(Forever(host, &b));
  host->StopRoutine(idb);
  EXPECT_EQ(b, 101);  // stopped: its locals were destroyed
  Frames(2);
  // One pass when it was started and one for each of the two frames.
  EXPECT_EQ(a, 3);
  obj->SetActive(false);
  // Read before the next tick, so deactivation has to destroy the routine at once: 3 passes plus
  // 100.
  EXPECT_EQ(a, 103);
  Frames(2);
  obj->SetActive(true);
  EXPECT_EQ(host->StartRoutine(Forever(host, &c)) != 0, true);
  scene.Destroy(obj);
  scene.FlushDestroyed();
  // No frame ran between the start and the flush, so there was a single pass: 1 + 100.
  EXPECT_EQ(c, 101);
  EXPECT_EQ(scene.RoutineCount(), 0u);
}

TEST_F(TimingTest, RoutineOnInactiveObjectDoesNotStart) {
  obj->SetActive(false);
  // Not even the part before the first wait runs, so "begin" is missing from the log.
  EXPECT_EQ(host->StartRoutine(Steps(host)), 0u);
  EXPECT_TRUE(host->log.empty());
}

Routine SelfStop(Host* h) {
  h->log.push_back("a");
  // Destroying a coroutine that is not suspended is undefined behaviour, so the stop cannot free
  // the frame while this line runs.
  h->StopAllRoutines();  // stopping itself while running: it ends at its next wait
  co_await WaitFrame{};
  h->log.push_back("never");
}

TEST_F(TimingTest, RoutineThatStopsItselfEndsAtItsNextWait) {
  host->StartRoutine(SelfStop(host));
  Frames(3);
  EXPECT_EQ(host->log, (std::vector<std::string>{"a"}));
  EXPECT_EQ(scene.RoutineCount(), 0u);
}

Routine RealWait(Host* h) {
  co_await WaitRealSeconds{1.f};
  h->log.push_back("real");
}

TEST_F(TimingTest, RealSecondsWaitFollowsTheRealClock) {
  host->StartRoutine(RealWait(host));
  // One frame short of the full second. The next tick completes it, so ticks move the real clock
  // at the same 60 to a second.
  Frames(59);
  EXPECT_TRUE(host->log.empty());
  Frames(1);
  EXPECT_EQ(host->log.size(), 1u);
}

// ---- tweens ------------------------------------------------------------------------------

TEST_F(TimingTest, TweenReachesItsTargetAndCompletesInCreationOrder) {
  std::vector<int> done;
  GameObject* a = scene.CreateObject("A");
  GameObject* b = scene.CreateObject("B");
  a->SetRect({0, 0}, {0, 0}, {0, 0}, {10, 10});
  // Positions and scales take their target from the pair, rotation and alpha from the single
  // number after it. The duration of 0.5 s is 30 frames.
  scene.StartTween(a, {TweenProperty::LocalPosition, {100, 0}, 0, 0.5f, 0, Ease::Linear, [&] { done.push_back(1); }});
  scene.StartTween(b, {TweenProperty::Scale, {0.5f, 0.5f}, 0, 0.5f, 0, Ease::Linear, [&] { done.push_back(2); }});
  Frames(15);
  EXPECT_NEAR(a->LocalPosition().x, 50.f, 1.f);
  Frames(15);
  EXPECT_FLOAT_EQ(a->LocalPosition().x, 100.f);
  EXPECT_FLOAT_EQ(b->localScale.x, 0.5f);
  // Both tweens end in the same frame, so this order comes from creation and not from time.
  EXPECT_EQ(done, (std::vector<int>{1, 2}));
}

TEST_F(TimingTest, KilledOrOrphanedTweensEndWithoutCompletion) {
  int completions = 0;
  GameObject* a = scene.CreateObject("A");
  GameObject* b = scene.CreateObject("B");
  auto* fade = b->AddComponent<Alpha>();
  scene.StartTween(a, {TweenProperty::Rotation, {}, 90, 0.2f, 0, Ease::Linear, [&] { ++completions; }});
  // The fade targets the component, not its object, so destroying the object must end it too.
  scene.StartFade(fade, {TweenProperty::Alpha, {}, 0, 0.2f, 0.1f, Ease::Linear, [&] { ++completions; }});
  // Three frames are 0.05 s, well inside both 0.2 s durations, so neither tween can have completed
  // yet.
  Frames(3);
  scene.KillTweens(a);
  scene.Destroy(b);
  Frames(30);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(scene.ActiveTweenCount(), 0u);
}

TEST_F(TimingTest, ZeroDurationTweenLandsOnItsFirstStep) {
  GameObject* a = scene.CreateObject("A");
  a->SetAnchoredPosition({800, 0});
  bool done = false;
  // With a zero duration there is no elapsed share to compute, so one step must both set the
  // target and report completion.
  scene.StartTween(a, {TweenProperty::LocalPosition, {0, 0}, 0, 0.f, 0, Ease::OutQuad, [&] { done = true; }});
  scene.Tick();
  EXPECT_FLOAT_EQ(a->LocalPosition().x, 0.f);
  EXPECT_TRUE(done);
}

TEST_F(TimingTest, ACallScheduledDuringTheCallStepCanBeCancelledInTheSameStep) {
  // "a" schedules "later" (due at once, but not in this frame); "b", due after "a" in the same
  // step, cancels it: it never runs. "kept" is scheduled the same way and runs on the next frame.
  host->Invoke("a", 0.1f, [&] {
    // This lambda outlives the one around it. Its capture holds the fixture's this pointer; a
    // local of the outer lambda taken by reference would dangle.
    host->Invoke("later", 0.f, [&] { host->log.push_back("later"); });
    host->Invoke("kept", 0.f, [&] { host->log.push_back("kept"); });
  });
  host->Invoke("b", 0.1f, [&] {
    EXPECT_TRUE(host->IsInvoking("later"));
    host->CancelInvoke("later");
    EXPECT_FALSE(host->IsInvoking("later"));
  });
  // Six frames reach 0.1 s and the seventh runs "kept"; the rest would expose a late "later".
  Frames(12);
  EXPECT_EQ(host->log, (std::vector<std::string>{"kept"}));
  EXPECT_EQ(scene.ScheduledCount(), 0u);
}

// ---- when the next frame is needed (the loop sleeps until then) -------------------------

Routine WaitThen(WaitKind kind, float seconds) {
  // Takes the one wait that matches kind and then ends. The parameters are by value, so they live
  // in the coroutine frame across the wait.
  if (kind == WaitKind::Frame) co_await WaitFrame{};
  if (kind == WaitKind::Seconds) co_await WaitSeconds{seconds};
  if (kind == WaitKind::RealSeconds) co_await WaitRealSeconds{seconds};
}

TEST_F(TimingTest, NextDueIsTheEarliestCallOrTimedRoutineAndNowForFramesAndTweens) {
  Frames(3);
  const double t = scene.GetClock().Time(), rt = scene.GetClock().RealTime();
  Scene::NextWake w = scene.NextDue();
  EXPECT_FALSE(w.now);
  // Infinity on a clock means that nothing waits on it.
  EXPECT_TRUE(std::isinf(w.gameTime) && std::isinf(w.realTime)) << "nothing is due";

  host->Invoke("late", 2.f, [] {});
  host->Invoke("cancelled", 0.5f, [] {});
  host->CancelInvoke("cancelled");
  host->InvokeRepeating("repeat", 1.f, 1.f, [] {});
  w = scene.NextDue();
  EXPECT_FALSE(w.now);
  // The repeat at 1 s comes before the call at 2 s. A cancelled entry that still counted would
  // give t + 0.5.
  EXPECT_NEAR(w.gameTime, t + 1.0, 1e-9);

  host->StartRoutine(WaitThen(WaitKind::Seconds, 0.25f));
  host->StartRoutine(WaitThen(WaitKind::RealSeconds, 0.4f));
  w = scene.NextDue();
  EXPECT_NEAR(w.gameTime, t + 0.25, 1e-6);
  // The looser tolerance is needed because 0.4f differs from 0.4 by about 6e-9, which is more than
  // 1e-9.
  EXPECT_NEAR(w.realTime, rt + 0.4, 1e-6);

  host->StartRoutine(WaitThen(WaitKind::Frame, 0));
  EXPECT_TRUE(scene.NextDue().now) << "a routine waiting for the next frame";
  Frames(1);
  EXPECT_FALSE(scene.NextDue().now) << "that routine has ended";

  scene.StartTween(obj, {TweenProperty::LocalPosition, {5, 0}, 0, 0.2f, 0, Ease::Linear, {}});
  EXPECT_TRUE(scene.NextDue().now) << "a running tween";
  Frames(20);
  EXPECT_FALSE(scene.NextDue().now);

  // A host that goes away takes its calls with it.
  scene.Destroy(obj);
  Frames(1);
  w = scene.NextDue();
  // About 0.37 s have passed, so the 0.4 s real wait was still pending along with both calls. It
  // was dropped with its host, not finished.
  EXPECT_TRUE(std::isinf(w.gameTime) && std::isinf(w.realTime));
}

// ---- event hubs --------------------------------------------------------------------------

TEST(EventTest, HandlerRemovingItselfAndAddingOthersDuringRaise) {
  Event<int> ev;
  std::vector<std::string> log;
  // Declared before the handler so that it can be captured by reference. Add fills it in before
  // the first Raise reads it.
  Event<int>::Id self = 0;
  self = ev.Add([&](int v) {
    log.push_back("self" + std::to_string(v));
    // The handler goes on to use its captures after this, so the callable must stay alive until it
    // returns.
    ev.Remove(self);
    ev.Add([&](int w) { log.push_back("added" + std::to_string(w)); });
  });
  ev.Add([&](int v) { log.push_back("other" + std::to_string(v)); });
  ev.Raise(1);
  EXPECT_EQ(log, (std::vector<std::string>{"self1", "other1"}));
  log.clear();
  ev.Raise(2);
  EXPECT_EQ(log, (std::vector<std::string>{"other2", "added2"}));
  int owner = 0;
  ev.Add([&](int) { log.push_back("owned"); }, &owner);
  // The owner serves as a key by its address. "other" and "added" have none and remain, which
  // gives the count of 2.
  ev.RemoveOwner(&owner);
  EXPECT_EQ(ev.Count(), 2u);
}

}  // namespace
