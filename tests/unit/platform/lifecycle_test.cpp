// Lifecycle order, activation changes, deferred destruction and weak handles, typed lookups,
// start order and the controller base.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/Singleton.h"
#include "platform/ui/Layout.h"

using namespace platform;

namespace {

// Each probe appends a "tag:hook" line to the vector g_trace points at, and the tests compare such
// lists, so a hook that is missing, extra or out of place shows. The LifecycleTest fixture lends
// its own trace to g_trace for the length of one test, and Take() empties it, so a comparison
// covers just what ran since the last one. Adding, activating and destroying objects call some
// hooks at once; the scene's frame steps and FlushDestroyed() call the rest. The singleton tests
// make their own Scene and read results through Instance(), weak handles and a log hook instead.
std::vector<std::string>* g_trace = nullptr;

// The tag comes in through the constructor because AddComponent may call Awake and OnEnable before
// it returns; a tag set afterwards would be too late for those two lines.
struct Probe : Component {
  std::string tag;
  explicit Probe(std::string t = "p") : tag(std::move(t)) {}
  void Rec(const char* what) {
    // g_trace is null outside the fixture's SetUp and TearDown, so hooks called while the
    // fixture's scene is being destroyed record nothing.
    if (g_trace) g_trace->push_back(tag + ":" + what);
  }
  void Awake() override { Rec("awake"); }
  void OnEnable() override { Rec("enable"); }
  void Start() override { Rec("start"); }
  void Update() override { Rec("update"); }
  void LateUpdate() override { Rec("late"); }
  void OnDisable() override { Rec("disable"); }
  void OnDestroy() override { Rec("destroy"); }
};

// A negative order puts its Start ahead of a plain Probe's, whichever was added first.
struct Early : Probe {
  Early() : Probe("early") {}
  int StartOrder() const override { return -10; }
};

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override { g_trace = &trace; }
  void TearDown() override { g_trace = nullptr; }
  // The exchange empties the vector but leaves the object in place, so g_trace stays valid.
  std::vector<std::string> Take() { return std::exchange(trace, {}); }
  std::vector<std::string> trace;
  Scene scene;
};

// Awake and OnEnable run inside AddComponent, while Start waits for the next frame and runs once:
// the second Tick shows no "a:start".
TEST_F(LifecycleTest, CreatedEnabledThenStartOnNextFrameBeforeTick) {
  GameObject* o = scene.CreateObject("A");
  o->AddComponent<Probe>("a");
  EXPECT_EQ(Take(), (std::vector<std::string>{"a:awake", "a:enable"}));
  scene.Tick();
  EXPECT_EQ(Take(), (std::vector<std::string>{"a:start", "a:update", "a:late"}));
  scene.Tick();
  EXPECT_EQ(Take(), (std::vector<std::string>{"a:update", "a:late"}));
}

// The child is never switched off itself; its inactive parent alone holds back its hooks.
TEST_F(LifecycleTest, InactiveObjectAwakensOnFirstActivation) {
  GameObject* parent = scene.CreateObject("P");
  parent->SetActive(false);
  GameObject* child = scene.CreateObject("C", parent);
  child->AddComponent<Probe>("c");
  EXPECT_TRUE(Take().empty());
  EXPECT_FALSE(child->ActiveInHierarchy());
  scene.Tick();
  EXPECT_TRUE(Take().empty());
  parent->SetActive(true);
  EXPECT_EQ(Take(), (std::vector<std::string>{"c:awake", "c:enable"}));
  // Awake is not repeated on the second activation, and going off and on before any Tick does not
  // use up the pending Start.
  parent->SetActive(false);
  parent->SetActive(true);
  EXPECT_EQ(Take(), (std::vector<std::string>{"c:disable", "c:enable"}));
  scene.Tick();
  EXPECT_EQ(Take(), (std::vector<std::string>{"c:start", "c:update", "c:late"}));
}

TEST_F(LifecycleTest, ConstructHoldsHooksUntilTheTreeIsBuilt) {
  int seenField = -1;
  struct Reader : Component {
    int field = 0;
    int* out = nullptr;
    void Awake() override { *out = field; }
  };
  // Outside Construct, AddComponent on an active object would call Awake at once, while out is
  // still null.
  scene.Construct([&] {
    GameObject* root = scene.CreateObject("Root");
    auto* r = root->AddComponent<Reader>();
    r->out = &seenField;
    r->field = 42;  // set after AddComponent, visible in Awake
    EXPECT_EQ(seenField, -1);
    return root;
  });
  EXPECT_EQ(seenField, 42);
}

TEST_F(LifecycleTest, DestroyIsDeferredAndHandlesExpire) {
  GameObject* o = scene.CreateObject("A");
  GameObject* child = scene.CreateObject("B", o);
  auto* p = o->AddComponent<Probe>("a");
  child->AddComponent<Probe>("b");
  Ref<GameObject> ro(o);
  Ref<Probe> rp(p);
  Ref<GameObject> rc(child);
  // One full frame gets awake, enable and start out of the way, so the later trace holds only the
  // teardown.
  scene.Tick();
  Take();
  scene.Destroy(o);
  EXPECT_TRUE(ro);  // still alive within the frame
  EXPECT_TRUE(o->IsDestroying());
  // A marked object is already hidden from searches, though its handles stay good until the flush.
  EXPECT_EQ(scene.FindObject("A"), nullptr);
  scene.FlushDestroyed();
  EXPECT_FALSE(ro);
  EXPECT_FALSE(rp);
  // Only the parent was passed to Destroy; the child's handle expires because the whole subtree
  // goes.
  EXPECT_FALSE(rc);
  EXPECT_EQ(rp.Get(), nullptr);
  // Children go first; each component is disabled, then destroyed.
  EXPECT_EQ(Take(), (std::vector<std::string>{"b:disable", "b:destroy", "a:disable", "a:destroy"}));
  EXPECT_EQ(scene.ObjectCount(), 0u);
}

// Destroyed during a frame's steps: what is marked gets no later step of that frame (nor a
// layout pass), the rest keep their order, and later frames go on without what went.
TEST_F(LifecycleTest, WhatIsDestroyedInAFrameGetsNoLaterStepAndTheRestKeepTheirOrder) {
  // The marking happens inside Update, while the scene is still going through its components.
  // Killer is the first component of the first root, so what it marks has not yet had its update
  // in that frame.
  struct Killer : Component {
    GameObject* object = nullptr;
    Component* component = nullptr;
    void Update() override {
      if (!object) return;
      GetScene().Destroy(object);
      GetScene().Destroy(component);
      // Clearing object makes the kill happen once; later frames return at the null check.
      object = nullptr;
    }
  };
  GameObject* first = scene.CreateObject("First");
  Killer* killer = first->AddComponent<Killer>();
  first->AddComponent<Probe>("a");
  GameObject* doomed = scene.CreateObject("Doomed");
  doomed->AddComponent<Probe>("b");
  GameObject* grid = scene.CreateObject("Grid", doomed);
  grid->AddComponent<GridLayoutGroup>()->cellSize = {10, 10};
  GameObject* cell = scene.CreateObject("Cell", grid);
  GameObject* last = scene.CreateObject("Last");
  auto* lastProbe = last->AddComponent<Probe>("c");
  last->AddComponent<Probe>("d");
  scene.Tick();
  RunLayout(scene);
  const Vec2 placed = cell->AnchoredPosition();
  // Moving the cell away and seeing the grid put it back proves that layout really acts on it.
  // Without this, the cell staying at 1234 further down would prove nothing.
  cell->SetAnchoredPosition({1234, 0});
  RunLayout(scene);
  EXPECT_EQ(cell->AnchoredPosition(), placed) << "the grid places its cell";
  cell->SetAnchoredPosition({1234, 0});
  Take();

  killer->object = doomed;
  killer->component = lastProbe;
  // The frame is stepped by hand so that RunLayout comes while the doomed objects are marked but
  // not yet flushed.
  scene.BeginFrame(1.0 / 60);
  scene.RunStarts();
  scene.RunUpdates();
  scene.RunLateUpdates();
  RunLayout(scene);
  EXPECT_EQ(cell->AnchoredPosition(), (Vec2{1234, 0})) << "a grid being destroyed is not laid out";
  scene.RunEndOfFrame();
  scene.FlushDestroyed();
  // Neither b nor c is updated in the frame that marks them. At the flush the single component c
  // goes before the object holding b, though the object was marked first; d lives on because only
  // its neighbour was destroyed.
  EXPECT_EQ(Take(), (std::vector<std::string>{"a:update", "d:update", "a:late", "d:late", "c:disable", "c:destroy",
                                              "b:disable", "b:destroy"}));
  // A newcomer after the removal takes its place in hierarchy order.
  GameObject* between = scene.CreateObject("Between");
  // The roots left are First and Last, so index 1 puts Between in the middle and e runs after a
  // and before d, although it was added last.
  between->SetSiblingIndex(1);
  between->AddComponent<Probe>("e");
  Take();
  scene.Tick();
  EXPECT_EQ(Take(), (std::vector<std::string>{"e:start", "a:update", "e:update", "d:update", "a:late", "e:late", "d:late"}));
}

// OnDisable and OnDestroy answer an earlier OnEnable and Awake; a component that had neither goes
// silently.
TEST_F(LifecycleTest, DestroyingAnObjectThatNeverWokeCallsNoHooks) {
  GameObject* o = scene.CreateObject("A");
  o->SetActive(false);
  o->AddComponent<Probe>("a");
  scene.Destroy(o);
  scene.FlushDestroyed();
  EXPECT_TRUE(Take().empty());
}

TEST_F(LifecycleTest, DisabledComponentGetsNoTickButStillAwakens) {
  GameObject* o = scene.CreateObject("A");
  auto* p = o->AddComponent<Probe>("a");
  // Disabling before the first frame delays Start rather than dropping it: it runs in the first
  // frame after the component is enabled again.
  p->SetEnabled(false);
  EXPECT_EQ(Take(), (std::vector<std::string>{"a:awake", "a:enable", "a:disable"}));
  scene.Tick();
  EXPECT_TRUE(Take().empty());
  p->SetEnabled(true);
  scene.Tick();
  EXPECT_EQ(Take(), (std::vector<std::string>{"a:enable", "a:start", "a:update", "a:late"}));
}

TEST_F(LifecycleTest, StartOrderRunsEarlierTypesFirst) {
  GameObject* o = scene.CreateObject("A");
  // The plain probe is added first on purpose, so that only StartOrder can put early ahead of it.
  o->AddComponent<Probe>("late-type");
  o->AddComponent<Early>();
  Take();
  scene.Tick();
  auto t = Take();
  ASSERT_GE(t.size(), 2u);
  EXPECT_EQ(t[0], "early:start");
  EXPECT_EQ(t[1], "late-type:start");
}

// A component added during Update wakes at once but gets neither Start nor the LateUpdate of that
// same frame.
TEST_F(LifecycleTest, ComponentAddedDuringTickStartsNextFrame) {
  struct Spawner : Component {
    bool done = false;
    void Update() override {
      // Without this flag each frame would add another probe.
      if (done) return;
      done = true;
      gameObject()->AddComponent<Probe>("new");
    }
  };
  GameObject* o = scene.CreateObject("A");
  o->AddComponent<Spawner>();
  scene.Tick();
  EXPECT_EQ(Take(), (std::vector<std::string>{"new:awake", "new:enable"}));
  scene.Tick();
  auto t = Take();
  ASSERT_FALSE(t.empty());
  EXPECT_EQ(t[0], "new:start");
}

TEST_F(LifecycleTest, LookupsFindComponentsByTypeAndActivity) {
  GameObject* root = scene.CreateObject("Root");
  GameObject* a = scene.CreateObject("A", root);
  GameObject* b = scene.CreateObject("B", root);
  // The inactive object comes first in the hierarchy, so a lookup that includes inactive objects
  // gives pa and one that skips them must pass over it to pb.
  a->SetActive(false);
  auto* pa = a->AddComponent<Probe>("a");
  auto* pb = b->AddComponent<Probe>("b");
  // GetComponent looks at the object itself only, not at its children.
  EXPECT_EQ(root->GetComponent<Probe>(), nullptr);
  EXPECT_EQ(root->GetComponentInChildren<Probe>(false), pb);
  EXPECT_EQ(root->GetComponentInChildren<Probe>(true), pa);
  std::vector<Probe*> all;
  root->GetComponentsInChildren(all, true);
  EXPECT_EQ(all.size(), 2u);
  EXPECT_EQ(scene.FindObjectOfType<Probe>(true), pa);
  EXPECT_EQ(scene.FindObjectOfType<Probe>(false), pb);
  EXPECT_EQ(scene.FindObject("Root/B"), b);
  EXPECT_EQ(scene.FindObject("Root/A"), nullptr);  // inactive
  EXPECT_EQ(scene.FindObject("Root/A", false), a);
}

TEST_F(LifecycleTest, ReparentKeepsWorldPlacementWhenAsked) {
  GameObject* p1 = scene.CreateObject("P1");
  p1->SetRect({0, 0}, {0, 0}, {100, 200}, {50, 50});
  GameObject* p2 = scene.CreateObject("P2");
  p2->SetRect({0, 0}, {0, 0}, {300, 400}, {50, 50});
  // To keep its world size under a parent of scale 2, the child must take a local scale of 0.5, as
  // 0.5 * 2 = 1.
  p2->localScale = {2, 2};
  GameObject* c = scene.CreateObject("C", p1);
  c->SetRect({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 10});
  Vec2 before = c->WorldPosition();
  c->SetParent(p2, true);
  EXPECT_NEAR(c->WorldPosition().x, before.x, 1e-3);
  EXPECT_NEAR(c->WorldPosition().y, before.y, 1e-3);
  EXPECT_NEAR(c->LossyScale().x, 1.f, 1e-5);
  // Without the world flag the local values are carried over unchanged, so the 0.5 from the
  // previous move remains.
  c->SetParent(p1, false);
  EXPECT_NEAR(c->localScale.x, 0.5f, 1e-5);
}

// ---- controller base ---------------------------------------------------------------------

struct Controller : Singleton<Controller> {};
struct Unregistered : Singleton<Unregistered> {
  void Awake() override {}  // own creation step: not registered at creation
};

TEST(SingletonTest, SecondInstanceDestroysItsWholeObject) {
  Scene scene;
  GameObject* first = scene.CreateObject("First");
  auto* c1 = first->AddComponent<Controller>();
  GameObject* second = scene.CreateObject("Second");
  second->AddComponent<Controller>();
  // The duplicate is only marked at this point, so the pointer can still be wrapped; the flush is
  // what ends it.
  Ref<GameObject> r2(second);
  EXPECT_EQ(Controller::Instance(), c1);
  scene.FlushDestroyed();
  EXPECT_FALSE(r2);
  EXPECT_EQ(Controller::Instance(), c1);
}

TEST(SingletonTest, DestroyedInstanceIsFoundAgainInTheNextObject) {
  Scene scene;
  GameObject* a = scene.CreateObject("A");
  auto* c1 = a->AddComponent<Controller>();
  EXPECT_EQ(Controller::Instance(), c1);
  scene.Destroy(a);
  scene.FlushDestroyed();
  GameObject* b = scene.CreateObject("B");
  // An inactive object's Awake has not run, so c2 cannot have registered itself, and the instance
  // that was destroyed must not be given again.
  b->SetActive(false);  // not awake: found by the search, inactive included
  auto* c2 = b->AddComponent<Controller>();
  EXPECT_EQ(Controller::Instance(), c2);
}

TEST(SingletonTest, MissingInstanceLogsItsTypeName) {
  Scene scene;
  std::vector<std::string> lines;
  auto old = Log::SetHook([&](LogLevel, std::string_view t) { lines.emplace_back(t); });
  EXPECT_EQ(Unregistered::Instance(), nullptr);
  // The old hook goes back before the ASSERT, which may leave the test early, because the hook
  // refers to the local lines.
  Log::SetHook(old);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "Cannot find instance of type Unregistered");
  GameObject* o = scene.CreateObject("U");
  auto* u = o->AddComponent<Unregistered>();
  EXPECT_EQ(Unregistered::Instance(), u);  // found at first use
}

TEST(SingletonTest, AMissingControllerIsReportedOnceUntilFoundAndNotWhileTheSceneClears) {
  struct Watched : Singleton<Watched> {
    void OnDestroy() override { Controller::Instance(); }  // asks during the scene's end
  };
  std::vector<std::string> lines;
  auto old = Log::SetHook([&](LogLevel, std::string_view t) { lines.emplace_back(t); });
  {
    // The inner block ends the scene while the log hook is still set, so a line logged during
    // clearing would be caught.
    Scene scene;
    EXPECT_EQ(Controller::Instance(), nullptr);
    EXPECT_EQ(Controller::Instance(), nullptr);
    EXPECT_EQ(lines.size(), 1u);
    GameObject* o = scene.CreateObject("C");
    auto* c = o->AddComponent<Controller>();
    EXPECT_EQ(Controller::Instance(), c);
    scene.Destroy(o);
    scene.FlushDestroyed();
    EXPECT_EQ(Controller::Instance(), nullptr);  // missing again: reported again
    EXPECT_EQ(lines.size(), 2u);
    o = scene.CreateObject("C2");
    EXPECT_EQ(Controller::Instance(), o->AddComponent<Controller>());
    scene.Destroy(o);
    scene.FlushDestroyed();
    // The controller had been found again and is gone once more, so the once-only rule no longer
    // holds a report back; only the clearing of the scene does.
    scene.CreateObject("W")->AddComponent<Watched>();
  }  // the scene clears: Watched asks for the controller that has gone
  Log::SetHook(old);
  EXPECT_EQ(lines.size(), 2u) << "nothing is reported while the scene clears";
}

}  // namespace
