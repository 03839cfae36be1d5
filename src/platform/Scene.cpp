#include "platform/Scene.h"

#include <algorithm>
#include <cassert>

#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/SceneRecords.h"
#include "platform/Services.h"
#include "platform/services/StandaloneServices.h"

namespace platform {

namespace {
// Not owning: the constructor and MakeCurrent overwrite it, and the destructor resets it only when
// it still points at the dying scene. The scene that was current before is not restored.
Scene* g_current = nullptr;
}  // namespace

// ==== construction =========================================================================

Scene::Scene(Services* services) : services_(services) {
  assert((!services || services->Complete()) && "a scene's services must all be set");
  g_current = this;
  scratch_.reserve(256);
  startScratch_.reserve(64);
}

Scene::~Scene() {
  // Clear comes first, while the clock, the schedule and the services still exist, because the
  // OnDisable and OnDestroy hooks it runs may use them.
  Clear();
  // Any routine still held (its host died with the objects) is released here.
  for (auto& r : routines_)
    if (r->handle) r->handle.destroy();
  routines_.clear();
  if (g_current == this) g_current = nullptr;
}

Services& Scene::OwnServices() const {
  // Made on first use from a const getter, which is why the member is mutable. A scene that was
  // given services does not get here.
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
  IndexName(raw);
  raw->parent_ = parent;
  StructureChanged();
  if (parent) {
    parent->children_.push_back(raw);
    ++parent->childrenVersion_;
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

// The counter makes nesting work: an Instantiate called inside a builder takes it from 1 to 2 and
// back to 1, so the inner call returns with the hooks still held and only the outermost call
// releases them.
GameObject* Scene::Construct(const std::function<GameObject*()>& build) {
  ++constructing_;
  GameObject* result = build();
  if (--constructing_ > 0) return result;
  // Release: hooks run for every object created meanwhile, topmost objects first, each
  // subtree in hierarchy order.
  std::vector<GameObject*> created;
  // Swapped out before any hook runs, so a hook that calls Construct itself starts with an empty
  // list.
  created.swap(constructedRoots_);
  std::vector<GameObject*> tops;
  // A top is an object whose parent is not under construction. With A created under an existing P
  // and B under A, only A is a top, and B is reached by walking down from it. The flags must all
  // still be set during this test, so they are cleared in a separate loop afterwards.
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
    // Parenting happens inside the build function, so Awake and OnEnable already see the final
    // parent and the active state that comes from it.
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
    // Children are pushed in reverse so that the first one is popped first. For R with children A
    // and B, and A1 under A, the order becomes R, A, A1, B.
    for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
  }
  for (auto& ro : order) {
    GameObject* o = ro.Get();
    if (!o) continue;
    comps.clear();
    // Taken when the object's turn comes, so components that hooks of earlier objects added here
    // are included.
    for (auto& c : o->components_) comps.emplace_back(c.get());
    for (auto& rc : comps)
      if (Component* c = rc.Get()) RefreshComponent(c);
  }
}

void Scene::AdoptRoot(GameObject* o) {
  roots_.push_back(o);
  StructureChanged();
}

void Scene::RemoveRoot(GameObject* o) {
  auto it = std::find(roots_.begin(), roots_.end(), o);
  if (it != roots_.end()) roots_.erase(it);
  Removed();  // a move to another parent makes a change of its own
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
    // Reads the flag as it is now, since a hook of an earlier object may have switched this one
    // back on. Routines stop before OnDisable is called.
    if (!o->activeInHierarchy_) StopRoutinesOfObject(o);
    comps.clear();
    for (auto& c : o->components_) comps.emplace_back(c.get());
    for (auto& rc : comps)
      if (Component* c = rc.Get()) RefreshComponent(c);
  }
}

// Brings the hooks in line with the current flags and can be called at any time: with nothing to
// change it does nothing. A disabled component on an active object gets Awake but no OnEnable.
// Each flag is set before its hook is called, so a hook that leads back here does not run a second
// time.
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
    ++o->childrenVersion_;
    if (o->parent_) ++o->parent_->childrenVersion_;
    for (GameObject* ch : o->children_) stack.push_back(ch);
  }
  pendingDestroy_.push_back(object);
  Removed();
  MarkDirty();
}

void Scene::Destroy(Component* component) {
  if (!component || component->destroying_) return;
  component->destroying_ = true;
  Removed();
  pendingComponentDestroy_.push_back(component);
  MarkDirty();
}

void Scene::FlushDestroyed() {
  // Destroy hooks may destroy more; keep going until nothing is pending. Entries are held as
  // Refs because an earlier entry's subtree may already have taken a later one with it.
  while (!pendingDestroy_.empty() || !pendingComponentDestroy_.empty()) {
    // Lists that are kept must not hold what is about to be deleted.
    if (collectedAt_ == listsVersion_ && removalsPending_) PurgeDoomed();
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
  Removed();
  o->componentRoles_ = 0;
  for (auto& p : list) o->componentRoles_ = static_cast<std::uint8_t>(o->componentRoles_ | p->roles_);
  MarkDirty();
}

void Scene::DestroyNow(GameObject* o) {
  o->destroying_ = true;
  if (o->parent_) ++o->parent_->childrenVersion_;
  Removed();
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
    ++o->parent_->childrenVersion_;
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
  UnindexName(o);
  doomed.reset();
  Removed();
  MarkDirty();
}

void Scene::Clear() {
  clearing_ = true;
  std::vector<GameObject*> roots = roots_;
  for (GameObject* r : roots) Destroy(r);
  FlushDestroyed();
  clearing_ = false;
}

namespace {
// Depth-first search: match parts[i] at `o` or below, then parts[i+1] strictly below it.
GameObject* FindPathIn(GameObject* o, const std::string_view* parts, size_t count, size_t i, bool activeOnly) {
  if (o->IsDestroying() || (activeOnly && !o->ActiveInHierarchy())) return nullptr;
  if (o->Name() == parts[i]) {
    if (i + 1 == count) return o;
    for (GameObject* c : o->Children())
      if (GameObject* f = FindPathIn(c, parts, count, i + 1, activeOnly)) return f;
  }
  for (GameObject* c : o->Children())
    if (GameObject* f = FindPathIn(c, parts, count, i, activeOnly)) return f;
  return nullptr;
}
}  // namespace

void Scene::IndexName(GameObject* o) {
  o->nameHash_ = std::hash<std::string_view>{}(o->name_);
  GameObject*& head = nameBuckets_[o->nameHash_ % kNameBuckets];
  o->namePrev_ = nullptr;
  o->nameNext_ = head;
  if (head) head->namePrev_ = o;
  head = o;
}

void Scene::UnindexName(GameObject* o) {
  if (o->namePrev_) o->namePrev_->nameNext_ = o->nameNext_;
  else if (nameBuckets_[o->nameHash_ % kNameBuckets] == o) nameBuckets_[o->nameHash_ % kNameBuckets] = o->nameNext_;
  if (o->nameNext_) o->nameNext_->namePrev_ = o->namePrev_;
  o->namePrev_ = o->nameNext_ = nullptr;
}

bool Scene::Precedes(const GameObject* a, const GameObject* b) const {
  auto depth = [](const GameObject* o) {
    int d = 0;
    for (; o->parent_; o = o->parent_) ++d;
    return d;
  };
  int da = depth(a), db = depth(b);
  const GameObject* x = a;
  const GameObject* y = b;
  for (; da > db; --da) x = x->parent_;
  for (; db > da; --db) y = y->parent_;
  if (x == y) return a != b && x == a;  // an ancestor comes before what lies under it
  while (x->parent_ != y->parent_) {
    x = x->parent_;
    y = y->parent_;
  }
  const std::vector<GameObject*>& siblings = x->parent_ ? x->parent_->children_ : roots_;
  for (const GameObject* s : siblings) {
    if (s == x) return true;
    if (s == y) return false;
  }
  return false;
}

GameObject* Scene::FindNamed(std::string_view name, bool activeOnly, bool& tooMany) const {
  constexpr int kMostCandidates = 8;
  tooMany = false;
  const std::size_t hash = std::hash<std::string_view>{}(name);
  GameObject* best = nullptr;
  int candidates = 0;
  for (GameObject* o = nameBuckets_[hash % kNameBuckets]; o; o = o->nameNext_) {
    if (o->nameHash_ != hash || o->name_ != name) continue;
    // What the walk reaches: nothing below an object being destroyed, and with activeOnly
    // nothing inactive (an object active in the hierarchy has every ancestor active).
    if (activeOnly && !o->activeInHierarchy_) continue;
    bool doomed = false;
    for (const GameObject* p = o; p && !doomed; p = p->parent_) doomed = p->destroying_;
    if (doomed) continue;
    if (++candidates > kMostCandidates) {
      tooMany = true;
      return nullptr;
    }
    if (!best || Precedes(o, best)) best = o;
  }
  return best;
}

GameObject* Scene::FindObject(std::string_view path, bool activeOnly) const {
  if (path.empty()) return nullptr;
  if (path.find('/') == std::string_view::npos) {
    bool tooMany = false;
    GameObject* found = FindNamed(path, activeOnly, tooMany);
    if (!tooMany) return found;
  }
  // Split at "/"; paths of a few parts (all the game asks for) stay on the stack.
  constexpr size_t kInline = 8;
  std::string_view inlineParts[kInline];
  std::vector<std::string_view> moreParts;
  size_t count = 0;
  for (size_t start = 0;;) {
    const size_t slash = path.find('/', start);
    const std::string_view part = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (count < kInline) {
      inlineParts[count] = part;
    } else {
      if (count == kInline) moreParts.assign(inlineParts, inlineParts + kInline);
      moreParts.push_back(part);
    }
    ++count;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  const std::string_view* parts = count <= kInline ? inlineParts : moreParts.data();
  for (GameObject* r : roots_)
    if (GameObject* f = FindPathIn(r, parts, count, 0, activeOnly)) return f;
  return nullptr;
}

// ==== frame steps ==========================================================================

void Scene::BeginFrame(double realDelta, bool holdGameTime) { clock_.BeginFrame(realDelta, holdGameTime); }

void Scene::CollectComponents(GameObject* o, std::vector<Component*>& out) const {
  if (!o->activeInHierarchy_ || o->destroying_) return;
  for (auto& c : o->components_)
    if (c->enabled_ && !c->destroying_) out.push_back(c.get());
  for (GameObject* ch : o->children_) CollectComponents(ch, out);
}

void Scene::CollectWalkLists(GameObject* o) {
  if (!o->activeInHierarchy_ || o->destroying_) return;
  const std::uint8_t roles = o->componentRoles_;
  for (auto& c : o->components_) {
    if (!c->enabled_ || c->destroying_) continue;
    if (!c->started_) scratch_.push_back(c.get());
    if (c->updates_) updaters_.push_back(c.get());
    if (c->lateUpdates_ || c->lateUntilRect_) lateUpdaters_.push_back(c.get());
    if (c->roles_ & kRoleCanvasScaler) layoutScratch_.push_back(c.get());
  }
  // The layout walk takes an object's canvas scalers before its layout groups.
  if (roles & kRoleLayoutGroup)
    for (auto& c : o->components_)
      if (c->enabled_ && !c->destroying_ && (c->roles_ & kRoleLayoutGroup)) layoutScratch_.push_back(c.get());
  for (GameObject* ch : o->children_) CollectWalkLists(ch);
}

bool Scene::Listable(const Component* c) {
  return !c->destroying_ && (!c->started_ || c->updates_ || c->lateUpdates_ || c->lateUntilRect_ ||
                             (c->roles_ & (kRoleCanvasScaler | kRoleLayoutGroup)));
}

void Scene::ActivationChanged(const GameObject* o) {
  ++structure_;
  for (auto& c : o->components_)
    if (c->enabled_ && Listable(c.get())) {
      ++listsVersion_;
      return;
    }
}

void Scene::EnabledChanged(const Component* c) {
  ++structure_;
  if (Listable(c)) ++listsVersion_;
}

void Scene::CollectTicking() {
  // Components marked for destruction since stay in the lists until they are deleted (each
  // step skips them, as it skips any component no longer active and enabled).
  if (collectedAt_ == listsVersion_) return;
  scratch_.clear();
  updaters_.clear();
  lateUpdaters_.clear();
  layoutScratch_.clear();
  for (GameObject* r : roots_) CollectWalkLists(r);
  collectedAt_ = listsVersion_;
  removalsPending_ = false;
}

void Scene::PurgeDoomed() {
  // What a walk would leave out now that it took before: the components being destroyed (on
  // their own or with their object), every one of them still alive (FlushDestroyed purges
  // before it deletes). The order of the rest is the walk's.
  auto doomed = [](const Component* c) { return c->destroying_ || c->owner_->destroying_; };
  std::erase_if(scratch_, doomed);
  std::erase_if(updaters_, doomed);
  std::erase_if(lateUpdaters_, doomed);
  std::erase_if(layoutScratch_, doomed);
  removalsPending_ = false;
}

const std::vector<Component*>& Scene::LayoutComponents() {
  CollectTicking();
  return layoutScratch_;
}

void Scene::RunStarts() {
  startScratch_.clear();
  CollectTicking();
  // A component becomes one to start only through a structural change (created, attached,
  // enabled, activated): while the structure stays as it was when a scan found none, there
  // is none.
  if (nothingToStartAt_ == structure_) return;
  // scratch_ holds the components not started when it was collected: a started one never
  // stops being started, so those to start now are among them.
  for (Component* c : scratch_)
    if (c->awoken_ && c->enableCalled_ && !c->started_) startScratch_.push_back(c);
  if (startScratch_.empty()) {
    nothingToStartAt_ = structure_;
    return;
  }
  // Stable, so equal orders keep hierarchy order: A, B, C with orders 0, -5, 0 start as B, A, C.
  std::stable_sort(startScratch_.begin(), startScratch_.end(),
                   [](const Component* a, const Component* b) { return a->StartOrder() < b->StartOrder(); });
  for (Component* c : startScratch_) {
    // An earlier Start may have disabled or destroyed this one. It then stays unstarted, and so
    // gets no Update, until it is active again.
    if (c->started_ || !c->IsActiveAndEnabled()) continue;
    c->started_ = true;
    c->Start();
  }
}

void Scene::RunUpdates() {
  CollectTicking();
  for (Component* c : updaters_)
    if (c->updates_ && c->started_ && c->IsActiveAndEnabled()) c->Update();
}

void Scene::RunLateUpdates() {
  CollectTicking();
  for (Component* c : lateUpdaters_)
    if (c->lateUpdates_ && c->started_ && c->IsActiveAndEnabled()) c->LateUpdate();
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

Scene::NextWake Scene::NextDue() const {
  NextWake w;
  if (IsAnimating()) {
    w.now = true;
    return w;
  }
  // Scans every record, since the one at the front of the heap may belong to a component that is
  // gone. Calls due at 12.5 and 10 with a timed routine at 11 give a gameTime of 10.
  for (const auto& e : scheduled_)
    if (!e->cancelled && e->comp) w.gameTime = std::min(w.gameTime, e->due);
  for (const auto& r : routines_) {
    if (r->done || !r->host) continue;
    switch (r->wait) {
      case WaitKind::Frame:
      case WaitKind::EndOfFrame:
      case WaitKind::None:
        w.now = true;
        return w;
      case WaitKind::Seconds: w.gameTime = std::min(w.gameTime, r->wakeAt); break;
      case WaitKind::RealSeconds: w.realTime = std::min(w.realTime, r->wakeAt); break;
    }
  }
  return w;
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

void Scene::RecycleScheduled(std::unique_ptr<Scheduled> e) {
  e->comp.Reset();
  e->key = nullptr;
  e->cancelled = false;
  // Drops what the callback captured now, not when the record is next used. The name is left alone
  // to keep its storage.
  e->fn = nullptr;
  freeScheduled_.push_back(std::move(e));
}

void Scene::Schedule(Component* c, std::string_view name, double delay, double period, Callback fn) {
  std::unique_ptr<Scheduled> e;
  if (freeScheduled_.empty()) {
    e = std::make_unique<Scheduled>();
  } else {
    e = std::move(freeScheduled_.back());
    freeScheduled_.pop_back();
  }
  e->comp = Ref<Component>(c);
  // A plain address used only for comparison, so a record can be matched without going through the
  // Ref.
  e->key = c;
  e->name.assign(name);
  // A negative delay counts as zero: at time 10, a delay of -3 gives a due time of 10. The frame
  // stamp below still keeps the call out of the current frame.
  e->due = clock_.Time() + std::max(0.0, delay);
  e->period = period;
  e->seq = scheduleSeq_++;
  e->frame = clock_.FrameCount();
  e->fn = std::move(fn);
  InsertScheduled(std::move(e));
}

// Takes the records matching `pred` out of the schedule (into the pool), keeping the order.
template <class Pred>
void Scene::RemoveScheduledIf(Pred pred) {
  size_t keep = 0;
  for (size_t i = 0; i < scheduled_.size(); ++i) {
    if (pred(*scheduled_[i])) {
      RecycleScheduled(std::move(scheduled_[i]));
      continue;
    }
    if (keep != i) scheduled_[keep] = std::move(scheduled_[i]);
    ++keep;
  }
  if (keep != scheduled_.size()) {
    scheduled_.resize(keep);
    // Closing the gaps breaks the heap layout. Calling order is unaffected, because it depends
    // only on due time and sequence.
    std::make_heap(scheduled_.begin(), scheduled_.end(), ScheduledAfter);
  }
  // Calls of this frame that the scheduled-call step is holding back (while it runs).
  keep = 0;
  for (size_t i = 0; i < heldBack_.size(); ++i) {
    if (pred(*heldBack_[i])) {
      RecycleScheduled(std::move(heldBack_[i]));
      continue;
    }
    if (keep != i) heldBack_[keep] = std::move(heldBack_[i]);
    ++keep;
  }
  heldBack_.resize(keep);
}

void Scene::CancelScheduled(const Component* c, std::string_view name, bool all) {
  auto match = [&](const Scheduled& e) { return e.key == c && (all || e.name == name); };
  // The call that is running stays in place (its function is executing); it is marked and
  // removed when it returns.
  if (executingCall_ && match(*executingCall_)) executingCall_->cancelled = true;
  // A one-shot call that cancels its own name matches nothing here: it has left the heap and is
  // recycled when it returns.
  RemoveScheduledIf([&](const Scheduled& e) { return &e != executingCall_ && match(e); });
}

bool Scene::IsScheduled(const Component* c, std::string_view name) const {
  for (auto& e : scheduled_)
    if (e->key == c && e->name == name && !e->cancelled) return true;
  for (auto& e : heldBack_)
    if (e->key == c && e->name == name && !e->cancelled) return true;
  return false;
}

bool Scene::ScheduledAfter(const std::unique_ptr<Scheduled>& a, const std::unique_ptr<Scheduled>& b) {
  // The standard heap functions keep the greatest element in front, so comparing by "comes later"
  // puts the earliest call there. On equal due times the lower sequence number goes first.
  return a->due > b->due || (a->due == b->due && a->seq > b->seq);
}

void Scene::InsertScheduled(std::unique_ptr<Scheduled> e) {
  scheduled_.push_back(std::move(e));
  std::push_heap(scheduled_.begin(), scheduled_.end(), ScheduledAfter);
}

void Scene::RunScheduled() {
  const double now = clock_.Time() + kTimeEpsilon;
  const std::uint64_t frame = clock_.FrameCount();
  // A heap on (due time, sequence): calls come off it in due-time order. Calls scheduled in
  // this frame (never run in it) are set aside and go back afterwards.
  heldBack_.clear();
  for (;;) {
    if (scheduled_.empty() || scheduled_.front()->due > now) break;
    std::pop_heap(scheduled_.begin(), scheduled_.end(), ScheduledAfter);
    std::unique_ptr<Scheduled> e = std::move(scheduled_.back());
    scheduled_.pop_back();
    // Putting such a call straight back would make this loop pop it again without end.
    if (e->frame >= frame) {
      heldBack_.push_back(std::move(e));
      continue;
    }
    if (e->cancelled) {
      RecycleScheduled(std::move(e));
      continue;
    }
    Component* c = e->comp.Get();
    if (!c || c->IsDestroying()) {
      RecycleScheduled(std::move(e));
      continue;
    }
    if (e->period >= 0) {
      // A repeating call goes back in before it runs (so it can cancel itself by name); the
      // record does not move, so its function stays valid while it runs.
      Scheduled* rec = e.get();
      // Counted from the previous due time, so a late frame does not shift the rhythm. Due at 1.0
      // with period 0.5, a frame at 2.2 runs it once and sets 1.5; being stamped with this frame
      // it is then held back, and the following frames catch up one call each. A period of 0 runs
      // once per frame.
      rec->due += rec->period;
      rec->seq = scheduleSeq_++;
      rec->frame = frame;
      InsertScheduled(std::move(e));
      executingCall_ = rec;
      rec->fn();
      executingCall_ = nullptr;
      if (rec->cancelled) RemoveScheduledIf([rec](const Scheduled& x) { return &x == rec; });
    } else {
      // The record stays out of the pool until the function returns, so calls it schedules cannot
      // overwrite it.
      e->fn();
      RecycleScheduled(std::move(e));
    }
  }
  for (auto& e : heldBack_) InsertScheduled(std::move(e));
  heldBack_.clear();
}

}  // namespace platform
