#include "platform/Scene.h"

#include <algorithm>
#include <cassert>

#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Services.h"
#include "platform/services/StandaloneServices.h"

namespace platform {

namespace {
Scene* g_current = nullptr;
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

// ==== scheduled calls and tweens: internal records =========================================

struct Scene::Scheduled {
  Ref<Component> comp;
  const Component* key = nullptr;
  std::string name;
  double due = 0;
  double period = -1;  // < 0: runs once
  std::uint64_t seq = 0;
  std::uint64_t frame = 0;  // frame in which it was (re)scheduled; never runs in that frame
  bool cancelled = false;
  std::function<void()> fn;
};

struct Scene::TweenState {
  TweenId id = 0;
  Ref<GameObject> object;
  Ref<Component> component;
  Fadeable* fade = nullptr;
  TweenSpec spec;
  Vec2 from{};
  float fromValue = 0;
  float elapsed = 0;
  std::uint64_t createdFrame = 0;
  bool started = false;
  bool finished = false;
};

// ==== construction =========================================================================

Scene::Scene(Services* services) : services_(services) {
  assert((!services || services->Complete()) && "a scene's services must all be set");
  g_current = this;
  scratch_.reserve(256);
  startScratch_.reserve(64);
}

Scene::~Scene() {
  Clear();
  // Any routine still held (its host died with the objects) is released here.
  for (auto& r : routines_)
    if (r->handle) r->handle.destroy();
  routines_.clear();
  if (g_current == this) g_current = nullptr;
}

Services& Scene::OwnServices() const {
  if (!ownServices_) ownServices_ = std::make_unique<StandaloneServices>();
  return ownServices_->Get();
}

Scene* Scene::Current() { return g_current; }
void Scene::MakeCurrent() { g_current = this; }

// ==== objects ==============================================================================

GameObject* Scene::CreateObject(std::string name, GameObject* parent) {
  auto obj = std::make_unique<GameObject>(*this, std::move(name));
  GameObject* raw = obj.get();
  raw->tableIndex_ = objects_.size();
  objects_.push_back(std::move(obj));
  raw->parent_ = parent;
  if (parent) {
    parent->children_.push_back(raw);
    raw->activeInHierarchy_ = parent->activeInHierarchy_;
  } else {
    roots_.push_back(raw);
  }
  if (constructing_ > 0) {
    raw->constructing_ = true;
    constructedRoots_.push_back(raw);
  }
  MarkDirty();
  return raw;
}

GameObject* Scene::Construct(const std::function<GameObject*()>& build) {
  ++constructing_;
  GameObject* result = build();
  if (--constructing_ > 0) return result;
  // Release: hooks run for every object created meanwhile, topmost objects first, each
  // subtree in hierarchy order.
  std::vector<GameObject*> created;
  created.swap(constructedRoots_);
  std::vector<GameObject*> tops;
  for (GameObject* o : created)
    if (!o->parent_ || !o->parent_->constructing_) tops.push_back(o);
  for (GameObject* o : created) o->constructing_ = false;
  std::vector<Ref<GameObject>> topRefs(tops.begin(), tops.end());
  for (auto& r : topRefs)
    if (GameObject* o = r.Get()) CallAwakeAndEnable(o);
  return result;
}

GameObject* Scene::Instantiate(std::string_view path, GameObject* parent, bool worldPositionStays) {
  const PrefabBuilder* builder = GetServices().resources->FindPrefab(path);
  if (!builder) {
    Log::Error(FormatIndexed("Cannot load resource {0}", {path}));
    return nullptr;
  }
  return Construct([&]() -> GameObject* {
    GameObject* root = (*builder)(*this);
    if (root && parent) root->SetParent(parent, worldPositionStays);
    return root;
  });
}

void Scene::CallAwakeAndEnable(GameObject* root) {
  // Snapshot: hooks may add or remove objects while we walk.
  std::vector<Ref<Component>> comps;
  std::vector<GameObject*> stack{root};
  std::vector<Ref<GameObject>> order;
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    order.emplace_back(o);
    for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
  }
  for (auto& ro : order) {
    GameObject* o = ro.Get();
    if (!o) continue;
    comps.clear();
    for (auto& c : o->components_) comps.emplace_back(c.get());
    for (auto& rc : comps)
      if (Component* c = rc.Get()) RefreshComponent(c);
  }
}

void Scene::AdoptRoot(GameObject* o) { roots_.push_back(o); }

void Scene::RemoveRoot(GameObject* o) {
  auto it = std::find(roots_.begin(), roots_.end(), o);
  if (it != roots_.end()) roots_.erase(it);
}

void Scene::OnActivationChanged(GameObject* root) {
  std::vector<GameObject*> changed;
  root->RecomputeActive(changed);
  if (changed.empty()) return;
  std::vector<Ref<GameObject>> refs(changed.begin(), changed.end());
  std::vector<Ref<Component>> comps;
  for (auto& r : refs) {
    GameObject* o = r.Get();
    if (!o || o->constructing_) continue;
    if (!o->activeInHierarchy_) StopRoutinesOfObject(o);
    comps.clear();
    for (auto& c : o->components_) comps.emplace_back(c.get());
    for (auto& rc : comps)
      if (Component* c = rc.Get()) RefreshComponent(c);
  }
}

void Scene::RefreshComponent(Component* c) {
  GameObject* o = c->owner_;
  if (!o || o->constructing_ || c->destroying_) return;
  if (o->activeInHierarchy_ && !o->destroying_ && !c->awoken_) {
    c->awoken_ = true;
    c->Awake();
  }
  // Awake may have changed the state; read it afresh.
  bool should = c->awoken_ && c->enabled_ && o->activeInHierarchy_ && !c->destroying_ && !o->destroying_;
  if (should && !c->enableCalled_) {
    c->enableCalled_ = true;
    c->OnEnable();
  } else if (!should && c->enableCalled_) {
    c->enableCalled_ = false;
    c->OnDisable();
  }
}

void Scene::Destroy(GameObject* object) {
  if (!object || object->destroying_) return;
  std::vector<GameObject*> stack{object};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    o->destroying_ = true;
    for (GameObject* ch : o->children_) stack.push_back(ch);
  }
  pendingDestroy_.push_back(object);
  MarkDirty();
}

void Scene::Destroy(Component* component) {
  if (!component || component->destroying_) return;
  component->destroying_ = true;
  pendingComponentDestroy_.push_back(component);
  MarkDirty();
}

void Scene::FlushDestroyed() {
  // Destroy hooks may destroy more; keep going until nothing is pending. Entries are held as
  // Refs because an earlier entry's subtree may already have taken a later one with it.
  while (!pendingDestroy_.empty() || !pendingComponentDestroy_.empty()) {
    std::vector<Ref<Component>> comps(pendingComponentDestroy_.begin(), pendingComponentDestroy_.end());
    pendingComponentDestroy_.clear();
    for (auto& rc : comps)
      if (Component* c = rc.Get()) DestroyComponentNow(c);
    std::vector<Ref<GameObject>> objs(pendingDestroy_.begin(), pendingDestroy_.end());
    pendingDestroy_.clear();
    for (auto& ro : objs)
      if (GameObject* o = ro.Get()) DestroyNow(o);
  }
}

void Scene::DestroyComponentNow(Component* c) {
  GameObject* o = c->owner_;
  StopRoutinesOf(c);
  CancelScheduled(c, {}, true);
  KillTweens(c);
  if (c->enableCalled_) {
    c->enableCalled_ = false;
    c->OnDisable();
  }
  if (c->awoken_) c->OnDestroy();
  auto& list = o->components_;
  auto it = std::find_if(list.begin(), list.end(), [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
  if (it != list.end()) list.erase(it);
  MarkDirty();
}

void Scene::DestroyNow(GameObject* o) {
  o->destroying_ = true;
  // Children first, then this object's components.
  std::vector<Ref<GameObject>> kids(o->children_.begin(), o->children_.end());
  for (auto& rk : kids)
    if (GameObject* k = rk.Get()) DestroyNow(k);
  StopRoutinesOfObject(o);
  KillTweens(o);
  std::vector<Ref<Component>> comps;
  for (auto& c : o->components_) comps.emplace_back(c.get());
  for (auto& rc : comps) {
    Component* c = rc.Get();
    if (!c) continue;
    c->destroying_ = true;
    CancelScheduled(c, {}, true);
    if (c->enableCalled_) {
      c->enableCalled_ = false;
      c->OnDisable();
    }
    if (c->awoken_) c->OnDestroy();
  }
  if (o->parent_) {
    auto& sib = o->parent_->children_;
    auto it = std::find(sib.begin(), sib.end(), o);
    if (it != sib.end()) sib.erase(it);
    o->parent_ = nullptr;
  } else {
    RemoveRoot(o);
  }
  // Remove from the table (swap with the last entry).
  size_t idx = o->tableIndex_;
  assert(idx < objects_.size() && objects_[idx].get() == o);
  std::unique_ptr<GameObject> doomed = std::move(objects_[idx]);
  if (idx + 1 != objects_.size()) {
    objects_[idx] = std::move(objects_.back());
    objects_[idx]->tableIndex_ = idx;
  }
  objects_.pop_back();
  doomed.reset();
  MarkDirty();
}

void Scene::Clear() {
  clearing_ = true;
  std::vector<GameObject*> roots = roots_;
  for (GameObject* r : roots) Destroy(r);
  FlushDestroyed();
  clearing_ = false;
}

GameObject* Scene::FindObject(std::string_view path, bool activeOnly) const {
  if (path.empty()) return nullptr;
  // Split at "/" without allocating more than the parts.
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    size_t slash = path.find('/', start);
    parts.push_back(path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  // Depth-first search: match parts[i] at `o` or below, then parts[i+1] strictly below it.
  std::function<GameObject*(GameObject*, size_t)> search = [&](GameObject* o, size_t i) -> GameObject* {
    if (o->destroying_ || (activeOnly && !o->activeInHierarchy_)) return nullptr;
    if (o->name_ == parts[i]) {
      if (i + 1 == parts.size()) return o;
      for (GameObject* c : o->children_)
        if (GameObject* f = search(c, i + 1)) return f;
    }
    for (GameObject* c : o->children_)
      if (GameObject* f = search(c, i)) return f;
    return nullptr;
  };
  for (GameObject* r : roots_)
    if (GameObject* f = search(r, 0)) return f;
  return nullptr;
}

// ==== frame steps ==========================================================================

void Scene::BeginFrame(double realDelta) { clock_.BeginFrame(realDelta); }

void Scene::CollectComponents(GameObject* o, std::vector<Component*>& out) const {
  if (!o->activeInHierarchy_ || o->destroying_) return;
  for (auto& c : o->components_)
    if (c->enabled_ && !c->destroying_) out.push_back(c.get());
  for (GameObject* ch : o->children_) CollectComponents(ch, out);
}

void Scene::RunStarts() {
  startScratch_.clear();
  scratch_.clear();
  for (GameObject* r : roots_) CollectComponents(r, scratch_);
  for (Component* c : scratch_)
    if (c->awoken_ && c->enableCalled_ && !c->started_) startScratch_.push_back(c);
  std::stable_sort(startScratch_.begin(), startScratch_.end(),
                   [](const Component* a, const Component* b) { return a->StartOrder() < b->StartOrder(); });
  for (Component* c : startScratch_) {
    if (c->started_ || !c->IsActiveAndEnabled()) continue;
    c->started_ = true;
    c->Start();
  }
}

void Scene::RunUpdates() {
  scratch_.clear();
  for (GameObject* r : roots_) CollectComponents(r, scratch_);
  for (Component* c : scratch_)
    if (c->started_ && c->IsActiveAndEnabled()) c->Update();
}

void Scene::RunLateUpdates() {
  scratch_.clear();
  for (GameObject* r : roots_) CollectComponents(r, scratch_);
  for (Component* c : scratch_)
    if (c->started_ && c->IsActiveAndEnabled()) c->LateUpdate();
}

void Scene::Tick(double realDelta) {
  BeginFrame(realDelta);
  RunStarts();
  RunUpdates();
  RunScheduled();
  RunRoutines();
  RunTweens();
  RunLateUpdates();
  RunEndOfFrame();
  FlushDestroyed();
}

void Scene::SendApplicationPause(bool paused) {
  std::vector<Component*> all;
  for (GameObject* r : roots_) CollectComponents(r, all);
  std::vector<Ref<Component>> refs(all.begin(), all.end());
  for (auto& rc : refs)
    if (Component* c = rc.Get(); c && c->awoken_ && c->IsActiveAndEnabled()) c->OnApplicationPause(paused);
}

void Scene::SendApplicationQuit() {
  std::vector<Component*> all;
  for (GameObject* r : roots_) CollectComponents(r, all);
  std::vector<Ref<Component>> refs(all.begin(), all.end());
  for (auto& rc : refs)
    if (Component* c = rc.Get(); c && c->awoken_ && c->IsActiveAndEnabled()) c->OnApplicationQuit();
}

// ==== scheduled calls ======================================================================

void Scene::Schedule(Component* c, std::string_view name, double delay, double period, std::function<void()> fn) {
  auto e = std::make_unique<Scheduled>();
  e->comp = Ref<Component>(c);
  e->key = c;
  e->name = std::string(name);
  e->due = clock_.Time() + std::max(0.0, delay);
  e->period = period;
  e->seq = scheduleSeq_++;
  e->frame = clock_.FrameCount();
  e->fn = std::move(fn);
  InsertScheduled(std::move(e));
}

void Scene::CancelScheduled(const Component* c, std::string_view name, bool all) {
  auto match = [&](const Scheduled& e) { return e.key == c && (all || e.name == name); };
  // The call that is running stays in place (its function is executing); it is marked and
  // removed when it returns.
  if (executingCall_ && match(*executingCall_)) executingCall_->cancelled = true;
  std::erase_if(scheduled_, [&](const std::unique_ptr<Scheduled>& e) { return e.get() != executingCall_ && match(*e); });
}

bool Scene::IsScheduled(const Component* c, std::string_view name) const {
  for (auto& e : scheduled_)
    if (e->key == c && e->name == name && !e->cancelled) return true;
  return false;
}

void Scene::InsertScheduled(std::unique_ptr<Scheduled> e) {
  auto pos = std::upper_bound(scheduled_.begin(), scheduled_.end(), e,
                              [](const std::unique_ptr<Scheduled>& a, const std::unique_ptr<Scheduled>& b) {
                                return a->due < b->due || (a->due == b->due && a->seq < b->seq);
                              });
  scheduled_.insert(pos, std::move(e));
}

void Scene::RunScheduled() {
  const double now = clock_.Time() + kTimeEpsilon;
  const std::uint64_t frame = clock_.FrameCount();
  for (;;) {
    size_t pick = scheduled_.size();
    for (size_t i = 0; i < scheduled_.size(); ++i) {
      const Scheduled& e = *scheduled_[i];
      if (e.due > now) break;  // sorted by due time: nothing later is due either
      if (e.frame < frame && !e.cancelled) {
        pick = i;
        break;
      }
    }
    if (pick == scheduled_.size()) break;
    std::unique_ptr<Scheduled> e = std::move(scheduled_[pick]);
    scheduled_.erase(scheduled_.begin() + static_cast<std::ptrdiff_t>(pick));
    Component* c = e->comp.Get();
    if (!c || c->IsDestroying()) continue;
    if (e->period >= 0) {
      // A repeating call goes back in before it runs (so it can cancel itself by name); the
      // record does not move, so its function stays valid while it runs.
      Scheduled* rec = e.get();
      rec->due += rec->period;
      rec->seq = scheduleSeq_++;
      rec->frame = frame;
      InsertScheduled(std::move(e));
      executingCall_ = rec;
      rec->fn();
      executingCall_ = nullptr;
      if (rec->cancelled)
        std::erase_if(scheduled_, [rec](const std::unique_ptr<Scheduled>& x) { return x.get() == rec; });
    } else {
      e->fn();
    }
  }
}

// ==== routines =============================================================================

void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& ex) {
    Log::Error(std::string("Routine failed: ") + ex.what());
  } catch (...) {
    Log::Error("Routine failed with an unknown exception");
  }
}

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

RoutineId Scene::StartRoutine(Component* host, Routine routine) {
  if (!routine.Valid()) return 0;
  GameObject* o = host->gameObject();
  if (!o || !o->activeInHierarchy_ || host->IsDestroying()) {
    Log::Error(FormatIndexed("Coroutine couldn't be started because the game object '{0}' is inactive!",
                             {o ? std::string_view(o->Name()) : std::string_view("?")}));
    return 0;
  }
  auto st = std::make_unique<RoutineState>();
  st->handle = routine.Release();
  st->handle.promise().state = st.get();
  st->host = Ref<Component>(host);
  st->hostRaw = host;
  st->id = nextRoutineId_++;
  st->scene = this;
  RoutineState* raw = st.get();
  routines_.push_back(std::move(st));
  ResumeRoutine(*raw);
  return raw->done ? 0 : raw->id;
}

void Scene::ResumeRoutine(RoutineState& s) {
  if (s.done || s.cancelled || !s.handle) return;
  s.running = true;
  s.wait = WaitKind::None;
  ++routineStepDepth_;
  s.handle.resume();
  --routineStepDepth_;
  s.running = false;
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

void Scene::CompactRoutines() {
  if (routineStepDepth_ > 0) return;
  std::erase_if(routines_, [](const std::unique_ptr<RoutineState>& s) { return s->done && !s->running; });
}

size_t Scene::RoutineCount() const {
  size_t n = 0;
  for (auto& s : routines_)
    if (!s->done) ++n;
  return n;
}

// ==== tweens ===============================================================================

float Evaluate(Ease ease, float t) {
  t = std::clamp(t, 0.f, 1.f);
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return t * (2 - t);
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
    case Ease::OutCubic: { float u = t - 1; return u * u * u + 1; }
    case Ease::InCubic: return t * t * t;
    case Ease::OutBack: {
      const float c1 = 1.70158f, c3 = c1 + 1;
      float u = t - 1;
      return 1 + c3 * u * u * u + c1 * u * u;
    }
    case Ease::InBack: {
      const float c1 = 1.70158f, c3 = c1 + 1;
      return c3 * t * t * t - c1 * t * t;
    }
    case Ease::OutElastic: {
      if (t == 0 || t == 1) return t;
      const float c4 = 2 * 3.14159265f / 3;
      return std::pow(2.f, -10 * t) * std::sin((t * 10 - 0.75f) * c4) + 1;
    }
  }
  return t;
}

TweenId Scene::StartTween(GameObject* target, TweenSpec spec) {
  if (!target) return 0;
  auto t = std::make_unique<TweenState>();
  t->id = nextTweenId_++;
  t->object = Ref<GameObject>(target);
  t->spec = std::move(spec);
  t->createdFrame = clock_.FrameCount();
  TweenId id = t->id;
  tweens_.push_back(std::move(t));
  MarkDirty();
  return id;
}

TweenId Scene::StartFade(Component* target, TweenSpec spec) {
  auto* fade = dynamic_cast<Fadeable*>(target);
  if (!target || !fade) return 0;
  auto t = std::make_unique<TweenState>();
  t->id = nextTweenId_++;
  t->object = Ref<GameObject>(target->gameObject());
  t->component = Ref<Component>(target);
  t->fade = fade;
  spec.property = TweenProperty::Alpha;
  t->spec = std::move(spec);
  t->createdFrame = clock_.FrameCount();
  TweenId id = t->id;
  tweens_.push_back(std::move(t));
  MarkDirty();
  return id;
}

void Scene::KillTween(TweenId id) {
  for (auto& t : tweens_)
    if (t->id == id) t->finished = true;
}

void Scene::KillTweens(const GameObject* target) {
  for (auto& t : tweens_)
    if (t->object.Raw() == target) t->finished = true;
}

void Scene::KillTweens(const Component* target) {
  for (auto& t : tweens_)
    if (t->component.Raw() == target) t->finished = true;
}

bool Scene::IsTweening(const GameObject* target) const {
  for (auto& t : tweens_)
    if (!t->finished && t->object.Raw() == target && t->object) return true;
  return false;
}

size_t Scene::ActiveTweenCount() const {
  size_t n = 0;
  for (auto& t : tweens_)
    if (!t->finished) ++n;
  return n;
}

bool Scene::IsAnimating() const { return ActiveTweenCount() > 0; }

void Scene::Advance(TweenState& t, float dt) {
  GameObject* o = t.object.Get();
  if (!o || (t.component.Raw() && !t.component)) {
    t.finished = true;  // target gone: ends silently
    return;
  }
  if (t.createdFrame == clock_.FrameCount()) dt = 0;
  t.elapsed += dt;
  if (t.elapsed + kTimeEpsilon < t.spec.delay) return;
  const TweenSpec& s = t.spec;
  if (!t.started) {
    t.started = true;
    switch (s.property) {
      case TweenProperty::WorldPosition: t.from = o->WorldPosition(); break;
      case TweenProperty::LocalPosition: t.from = o->LocalPosition(); break;
      case TweenProperty::AnchoredPosition: t.from = o->anchoredPosition; break;
      case TweenProperty::Scale: t.from = o->localScale; break;
      case TweenProperty::Rotation: t.fromValue = o->localRotation; break;
      case TweenProperty::Alpha: t.fromValue = t.fade->GetAlpha(); break;
    }
  }
  float local = t.elapsed - s.delay;
  float p = s.duration > 0 ? std::min(1.f, local / s.duration) : 1.f;
  if (s.duration > 0 && local + kTimeEpsilon >= s.duration) p = 1.f;
  float v = p >= 1.f ? 1.f : Evaluate(s.ease, p);
  switch (s.property) {
    case TweenProperty::WorldPosition: o->SetWorldPosition(Vec2::Lerp(t.from, s.to, v)); break;
    case TweenProperty::LocalPosition: o->SetLocalPosition(Vec2::Lerp(t.from, s.to, v)); break;
    case TweenProperty::AnchoredPosition: o->anchoredPosition = Vec2::Lerp(t.from, s.to, v); break;
    case TweenProperty::Scale: o->localScale = Vec2::Lerp(t.from, s.to, v); break;
    case TweenProperty::Rotation: o->localRotation = t.fromValue + (s.toValue - t.fromValue) * v; break;
    case TweenProperty::Alpha: t.fade->SetAlpha(t.fromValue + (s.toValue - t.fromValue) * v); break;
  }
  MarkDirty();
  if (p >= 1.f) {
    t.finished = true;
    if (s.onComplete) {
      auto cb = s.onComplete;  // the callback may start tweens (the list may grow)
      cb();
    }
  }
}

void Scene::RunTweens() {
  const float dt = clock_.DeltaTime();
  ++tweenStepDepth_;
  for (size_t i = 0; i < tweens_.size(); ++i) {
    TweenState& t = *tweens_[i];
    if (!t.finished) Advance(t, dt);
  }
  --tweenStepDepth_;
  if (tweenStepDepth_ == 0) std::erase_if(tweens_, [](const std::unique_ptr<TweenState>& t) { return t->finished; });
}

}  // namespace platform
