// The scene: owner of every object, and the engine's per-frame machinery (start, tick,
// scheduled calls, routines, tweens, late tick, deferred destruction). The frame order is:
//   1 platform events (the Engine dispatches input before calling BeginFrame's steps)
//   2 Start of components that have not started (by StartOrder, then hierarchy order)
//   3 Update of every enabled component, hierarchy order
//   4 scheduled calls whose time has come, in due-time order
//   5 routines waiting for a frame or for time
//   6 tweens advance; completion callbacks run
//   7 LateUpdate
//   8 layout and rendering (the Engine)
//   9 routines waiting for the end of the frame
//  10 deferred destruction
// One scene is current at a time (Scene::Current); controller lookups search it.
#pragma once

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Clock.h"
#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/GameObject.h"
#include "platform/Routine.h"
#include "platform/Tween.h"

namespace platform {

struct Services;
class StandaloneServices;

class Scene {
 public:
  // Without services (nullptr) the scene owns a StandaloneServices, made when first asked
  // for; a given set must be complete and outlive the scene.
  explicit Scene(Services* services = nullptr);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // The scene controller lookups search. The most recently constructed live scene unless set.
  static Scene* Current();
  void MakeCurrent();

  // Always complete: every service pointer is set.
  Services& GetServices() const { return services_ ? *services_ : OwnServices(); }
  Clock& GetClock() { return clock_; }
  const Clock& GetClock() const { return clock_; }

  // Size of the screen in pixels: the parent rectangle of root objects.
  Vec2 ScreenSize() const { return screen_; }
  void SetScreenSize(Vec2 size) {
    if (size == screen_) return;
    screen_ = size;
    OnScreenSizeChanged.Raise(size);
  }
  // Raised with the new size when it changes (a desktop window being resized). Layout that
  // was decided once from the screen's shape listens here to decide again.
  Event<Vec2> OnScreenSizeChanged;

  // ---- objects ---------------------------------------------------------------------------
  // A new active object under `parent` (nullptr: a root), as its last child.
  GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
  // Builds a hierarchy with every created/enabled hook held back until `build` returns, so
  // builders can set fields first; then the hooks run in hierarchy order for whatever is
  // active. Returns what `build` returned. Nested calls release at the outermost one.
  GameObject* Construct(const std::function<GameObject*()>& build);
  // Creates an instance of the prefab registered under `path` (see Resources) under
  // `parent`. With `worldPositionStays` the instance keeps the placement the builder gave it
  // in world space. Logs an error and returns nullptr for an unknown path.
  GameObject* Instantiate(std::string_view path, GameObject* parent = nullptr, bool worldPositionStays = false);
  // Deferred to the end of the frame. Destroying an object destroys its subtree.
  void Destroy(GameObject* object);
  void Destroy(Component* component);
  // Destroys every object now, with hooks (used when a scene shuts down).
  void Clear();
  // Clear() is destroying every object (the scene ends): controllers go in any order.
  bool IsClearing() const { return clearing_; }

  const std::vector<GameObject*>& Roots() const { return roots_; }
  // The first component of type T in hierarchy order (inactive objects included unless
  // asked otherwise); objects being destroyed are skipped.
  template <class T>
  T* FindObjectOfType(bool includeInactive = true) const {
    for (GameObject* r : roots_)
      if (T* t = FindIn<T>(r, includeInactive)) return t;
    return nullptr;
  }
  // The first object of this name in hierarchy order; "A/B" is the first B below an A.
  GameObject* FindObject(std::string_view path, bool activeOnly = true) const;

  // ---- frame steps -----------------------------------------------------------------------
  void BeginFrame(double realDelta, bool holdGameTime = false);  // advances the clock (see Clock)
  void RunStarts();
  void RunUpdates();
  void RunScheduled();
  void RunRoutines();
  void RunTweens();
  void RunLateUpdates();
  void RunEndOfFrame();
  void FlushDestroyed();
  // Steps 2 to 7, then 9 and 10, without layout or rendering (tests and benchmarks).
  void Tick(double realDelta = 1.0 / 60.0);

  // The enabled canvas scalers and layout groups of active objects, in the order of a
  // depth-first walk (an object's scalers, then its layout groups, then its children),
  // collected again only when the structure has changed since the last call.
  const std::vector<Component*>& LayoutComponents();

  // ---- application lifecycle -------------------------------------------------------------
  void SendApplicationPause(bool paused);
  void SendApplicationQuit();

  // ---- tweens ----------------------------------------------------------------------------
  TweenId StartTween(GameObject* target, TweenSpec spec);
  TweenId StartFade(Component* target, TweenSpec spec);  // target must implement Fadeable
  void KillTween(TweenId id);
  // Kills every tween of the object and of its components.
  void KillTweens(const GameObject* target);
  void KillTweens(const Component* target);
  bool IsTweening(const GameObject* target) const;
  size_t ActiveTweenCount() const;

  // A tween is under way (running, or waiting out its delay): the next frame must be drawn.
  // Scheduled calls and waiting routines are not counted here; NextWake covers them.
  bool IsAnimating() const;

  // When the scene next needs a frame, for a loop that sleeps while nothing moves: at once
  // (`now`: a tween runs, a routine waits for a frame, a component has yet to start), or at
  // the earliest game time a scheduled call or a timed routine is due, or at a real time a
  // routine waits for (infinity: nothing is due).
  struct NextWake {
    bool now = false;
    double gameTime = std::numeric_limits<double>::infinity();
    double realTime = std::numeric_limits<double>::infinity();
  };
  NextWake NextDue() const;
  // Incremented by any structural or visual change a renderer should notice.
  void MarkDirty() { ++changeCounter_; }
  std::uint64_t ChangeCounter() const { return changeCounter_; }

  // True while the end-of-frame routine step runs.
  bool InEndOfFrame() const { return inEndOfFrame_; }

  // Changes whenever the tree, an active or enabled flag or a component list changes: a type
  // search that found nothing stays valid while it is the same (the controller lookup keeps
  // its misses).
  std::uint64_t StructureVersion() const { return structure_; }
  // Distinct for every scene made in the process (an address can be reused, this cannot).
  std::uint64_t Serial() const { return serial_; }

  // Counters for tests and benchmarks.
  size_t ObjectCount() const { return objects_.size(); }
  size_t ScheduledCount() const { return scheduled_.size() + heldBack_.size(); }
  size_t RoutineCount() const;

 private:
  friend class GameObject;
  friend class Component;
  struct Scheduled;
  struct TweenState;

  template <class T>
  static T* FindIn(GameObject* o, bool includeInactive) {
    if (o->IsDestroying() || (!includeInactive && !o->ActiveInHierarchy())) return nullptr;
    for (auto& c : o->Components())
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroying()) return t;
    for (GameObject* ch : o->Children())
      if (T* t = FindIn<T>(ch, includeInactive)) return t;
    return nullptr;
  }

  // The index of objects by name (every object is in it from its creation to its deletion),
  // so a search for one name looks at the objects of that name, not at the whole tree.
  static constexpr std::size_t kNameBuckets = 512;
  std::vector<GameObject*> nameBuckets_ = std::vector<GameObject*>(kNameBuckets, nullptr);
  void IndexName(GameObject* o);
  void UnindexName(GameObject* o);
  // What FindObject finds for a path of one name; `tooMany` when more than a few objects of
  // that name are candidates (the tree walk then answers).
  GameObject* FindNamed(std::string_view name, bool activeOnly, bool& tooMany) const;
  // Whether `a` comes before `b` in hierarchy order (a depth-first walk, parents first).
  bool Precedes(const GameObject* a, const GameObject* b) const;

  // Lifecycle plumbing used by GameObject and Component.
  void OnActivationChanged(GameObject* root);
  void RefreshComponent(Component* c);
  void CallAwakeAndEnable(GameObject* root);
  void AdoptRoot(GameObject* o);
  void RemoveRoot(GameObject* o);
  void CollectComponents(GameObject* o, std::vector<Component*>& out) const;
  // The enabled components of active objects in hierarchy order that had not started
  // (scratch_), those that update and late-update, and the layout walk's, collected again
  // only when the tree, an active flag, an enabled flag or a component list has changed.
  void CollectTicking();
  void CollectWalkLists(GameObject* o);  // CollectTicking's walk
  // Called wherever what CollectComponents sees can change.
  void StructureChanged() {
    ++structure_;
    ++listsVersion_;
  }
  // An object's activity in the hierarchy changed, or a component's enabled flag: the walk
  // lists change only if a component concerned is one a list could hold (one not started,
  // one that updates or late-updates, a canvas scaler or a layout group).
  void ActivationChanged(const GameObject* o);
  void EnabledChanged(const Component* c);
  static bool Listable(const Component* c);
  // A change that only takes objects or components away (marked for destruction, then
  // deleted): the walk lists stay right once the doomed are taken out of them, which
  // PurgeDoomed does without walking the tree again.
  void Removed() {
    ++structure_;
    removalsPending_ = true;
  }
  void PurgeDoomed();
  void DestroyNow(GameObject* o);
  void DestroyComponentNow(Component* c);
  void Schedule(Component* c, std::string_view name, double delay, double period, Callback fn);
  void CancelScheduled(const Component* c, std::string_view name, bool all);
  void InsertScheduled(std::unique_ptr<Scheduled> e);
  bool IsScheduled(const Component* c, std::string_view name) const;
  RoutineId StartRoutine(Component* host, Routine routine);
  void StopRoutine(const Component* host, RoutineId id);
  void StopRoutinesOf(const Component* host);
  void StopRoutinesOfObject(const GameObject* o);
  void ResumeRoutine(RoutineState& s);
  void CompactRoutines();
  void Advance(TweenState& t, float dt);

  Services& OwnServices() const;

  mutable std::unique_ptr<StandaloneServices> ownServices_;
  bool clearing_ = false;
  Services* services_;  // nullptr: the own services
  Clock clock_;
  Vec2 screen_{720, 1280};
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<GameObject*> roots_;
  std::vector<GameObject*> pendingDestroy_;
  std::vector<Component*> pendingComponentDestroy_;
  std::vector<Component*> scratch_;       // reused by the tick steps; never shrinks
  // The components whose class overrides Update, and LateUpdate, as of the collection
  // (a class found not to override one stays in until the next collection, skipped by its flag;
  // a component waiting for its object's rectangle to be written stays in, skipped likewise).
  std::vector<Component*> updaters_;
  std::vector<Component*> lateUpdaters_;
  // The layout walk's components (canvas scalers, then layout groups, of each active object in
  // hierarchy order), collected with the others by CollectTicking.
  std::vector<Component*> layoutScratch_;
  std::uint64_t structure_ = 0;           // bumped by StructureChanged and Removed
  std::uint64_t listsVersion_ = 0;        // bumped by StructureChanged alone
  bool removalsPending_ = false;          // Removed since the lists were last purged
  std::uint64_t collectedAt_ = ~0ull;     // listsVersion_ when scratch_ was collected
  std::uint64_t nothingToStartAt_ = ~0ull;  // structure_ when RunStarts last found nothing to start
  std::vector<Component*> startScratch_;
  int constructing_ = 0;
  std::vector<GameObject*> constructedRoots_;

  std::vector<std::unique_ptr<Scheduled>> scheduled_;  // a heap (ScheduledAfter)
  // Records of calls that ran or were cancelled, reused (with their name's storage) by the
  // next ones, so scheduling in steady play allocates nothing.
  std::vector<std::unique_ptr<Scheduled>> freeScheduled_;
  void RecycleScheduled(std::unique_ptr<Scheduled> e);
  // Heap order of scheduled_: true when `a` comes due after `b`.
  static bool ScheduledAfter(const std::unique_ptr<Scheduled>& a, const std::unique_ptr<Scheduled>& b);
  std::vector<std::unique_ptr<Scheduled>> heldBack_;  // RunScheduled's calls of this frame
  // Takes the records matching `pred` out of the schedule (into the pool), keeping the order.
  template <class Pred>
  void RemoveScheduledIf(Pred pred);  // defined where Scheduled is complete (Scene.cpp)
  std::uint64_t scheduleSeq_ = 0;
  Scheduled* executingCall_ = nullptr;

  std::vector<std::unique_ptr<RoutineState>> routines_;
  std::vector<std::unique_ptr<RoutineState>> freeRoutines_;  // records of ended routines, reused
  RoutineId nextRoutineId_ = 1;
  bool inEndOfFrame_ = false;
  int routineStepDepth_ = 0;

  std::vector<std::unique_ptr<TweenState>> tweens_;
  // Records of ended tweens, reused by the next ones: starting tweens in steady play (a
  // clear animation) allocates nothing once the pool has grown.
  std::vector<std::unique_ptr<TweenState>> freeTweens_;
  std::unique_ptr<TweenState> NewTween();
  TweenId nextTweenId_ = 1;
  int tweenStepDepth_ = 0;

  std::uint64_t changeCounter_ = 0;
  std::uint64_t rectStamp_ = 0;  // the last rectangle version given (GameObject::RectVersion)
  std::uint64_t serial_ = NextSerial();
  static std::uint64_t NextSerial() {
    static std::uint64_t next = 0;
    return ++next;
  }
};

// State of one started routine (owned by the Scene).
struct RoutineState {
  Routine::Handle handle;
  Ref<Component> host;
  Component* hostRaw = nullptr;
  RoutineId id = 0;
  WaitKind wait = WaitKind::None;
  double wakeAt = 0;
  std::uint64_t readyFrame = 0;  // first frame in which the wait may end
  bool running = false;
  bool cancelled = false;
  bool done = false;
  Scene* scene = nullptr;
};

}  // namespace platform
