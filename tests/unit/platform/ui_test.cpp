// Widgets without a renderer: layout math, canvas scaling, hit testing and event delivery,
// buttons, opacity groups and animator triggers.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Scene.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/HitArea.h"
#include "platform/ui/Layout.h"

using namespace platform;

namespace {

// Writes down the handler calls in the order they arrive, and keeps the dragging flag seen at
// release for the tests to read afterwards.
struct Recorder : Component, IPointerDownHandler, IBeginDragHandler, IDragHandler, IPointerUpHandler {
  std::vector<std::string> log;
  bool lastDragging = false;
  void OnPointerDown(PointerEventData&) override { log.push_back("down"); }
  void OnBeginDrag(PointerEventData&) override { log.push_back("begin"); }
  void OnDrag(PointerEventData&) override { log.push_back("drag"); }
  void OnPointerUp(PointerEventData& e) override {
    log.push_back("up");
    lastDragging = e.dragging;
  }
};

// The screen equals the scaler's 720 x 1280 reference size, so the scale is 1 and canvas units are
// pixels in the tests that don't resize it.
class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scene.SetScreenSize({720, 1280});
    canvas = scene.CreateObject("Canvas");
    scaler = canvas->AddComponent<CanvasScaler>();
    events = scene.CreateObject("EventSystem")->AddComponent<EventSystem>();
    // Gives the canvas its rectangle up front; several tests read positions under it without a
    // layout pass of their own.
    RunLayout(scene);
  }
  // With both anchors at zero, pos is the bottom-left corner in the parent: {100, 100} with size
  // {200, 200} covers 100 to 300 on both axes. The Image makes the box something a raycast can
  // hit.
  GameObject* Box(const char* name, GameObject* parent, Vec2 pos, Vec2 size) {
    GameObject* o = scene.CreateObject(name, parent);
    o->SetRect({0, 0}, {0, 0}, pos, size);
    o->AddComponent<Image>();
    return o;
  }
  Scene scene;
  GameObject* canvas = nullptr;
  CanvasScaler* scaler = nullptr;
  EventSystem* events = nullptr;
};

TEST_F(UiTest, AnchorsPivotAndStretchGiveTheExpectedWorldRectangles) {
  GameObject* panel = scene.CreateObject("Panel", canvas);
  panel->SetRect({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 100}, {400, 200});
  // The canvas centre (360, 640) plus (0, 100) puts the panel's centre at (360, 740). Taking off
  // half its size, (200, 100), gives the corner (160, 640).
  Rect r = panel->WorldRect();
  EXPECT_FLOAT_EQ(r.x, 160);
  EXPECT_FLOAT_EQ(r.y, 640);
  EXPECT_FLOAT_EQ(r.w, 400);
  GameObject* fill = scene.CreateObject("Fill", panel);
  // The insets are left, bottom, right and top: x is 160 + 10, y is 640 + 20, the width is 400 -
  // 10 - 30 and the height is 200 - 20 - 40.
  fill->Stretch(10, 20, 30, 40);
  Rect f = fill->WorldRect();
  EXPECT_FLOAT_EQ(f.x, 170);
  EXPECT_FLOAT_EQ(f.y, 660);
  EXPECT_FLOAT_EQ(f.w, 360);
  EXPECT_FLOAT_EQ(f.h, 140);
  Vec2 c[4];
  panel->GetWorldCorners(c);  // bottom-left, top-left, top-right, bottom-right
  EXPECT_FLOAT_EQ(c[1].y - c[0].y, 200);
  EXPECT_FLOAT_EQ(c[2].x - c[1].x, 400);
}

TEST_F(UiTest, CanvasScalerBlendsWidthAndHeightMatch) {
  // Match 0 follows the width, 1080 / 720 = 1.5, and match 1 the height, 2400 / 1280 = 1.875.
  // Between them the blend is geometric: 540 x 1280 has the ratios 0.75 and 1, and at 0.5 gives
  // the square root of 0.75, about 0.866, where a plain average would give 0.875.
  struct Case {
    Vec2 screen;
    float match;
    float scale;
  } cases[] = {
      {{720, 1280}, 0.5f, 1.f},      {{1440, 2560}, 0.5f, 2.f},   {{1080, 2400}, 0.f, 1.5f},
      {{1080, 2400}, 1.f, 1.875f},  {{540, 1280}, 0.5f, 0.8660254f},
  };
  for (const Case& k : cases) {
    scene.SetScreenSize(k.screen);
    scaler->matchWidthOrHeight = k.match;
    RunLayout(scene);
    EXPECT_NEAR(scaler->ScaleFactor(), k.scale, 1e-4) << k.screen.x << "x" << k.screen.y;
    // The canvas's own size is in unscaled units, 720 wide on a 1440 screen at scale 2, while its
    // world rectangle is already in pixels.
    EXPECT_NEAR(canvas->RectSize().x * k.scale, k.screen.x, 1e-2);
    EXPECT_NEAR(canvas->WorldRect().h, k.screen.y, 1e-2);
  }
}

TEST_F(UiTest, GridPlacesActiveChildrenInChildOrderFromTheTopLeft) {
  GameObject* grid = scene.CreateObject("Grid", canvas);
  grid->SetRect({0, 0}, {0, 0}, {0, 0}, {320, 320});
  auto* g = grid->AddComponent<GridLayoutGroup>();
  g->cellSize = {100, 100};
  g->spacing = {10, 10};
  g->columnCount = 3;
  // Without centring the cells start flush with the grid's left edge, which the expected x values
  // count on.
  g->centerContent = false;
  std::vector<GameObject*> cells;
  for (int i = 0; i < 7; ++i) cells.push_back(scene.CreateObject("c" + std::to_string(i), grid));
  cells[1]->SetActive(false);
  RunLayout(scene);
  // Child 0 top-left; child 2 takes the place the inactive child 1 would have had.
  Rect r0 = cells[0]->WorldRect(), r2 = cells[2]->WorldRect(), r4 = cells[4]->WorldRect();
  EXPECT_FLOAT_EQ(r0.x, 0);
  EXPECT_FLOAT_EQ(r0.y + r0.h, 320);
  // One cell and one gap: 100 + 10.
  EXPECT_FLOAT_EQ(r2.x, 110);
  EXPECT_FLOAT_EQ(r4.x, 0);  // second row starts with the fourth active child
  // The second row's top edge lies one cell and one gap below the grid's top: 320 - 100 - 10.
  EXPECT_FLOAT_EQ(r4.y + r4.h, 210);
}

// The layout pass keeps its list of groups between passes: a group switched off, on, added or
// under an object turned inactive must count from the next pass on.
TEST_F(UiTest, LayoutPassFollowsGroupsSwitchedAddedOrDeactivatedBetweenPasses) {
  GameObject* grid = scene.CreateObject("Grid", canvas);
  grid->SetRect({0, 0}, {0, 0}, {0, 0}, {320, 320});
  auto* g = grid->AddComponent<GridLayoutGroup>();
  g->cellSize = {100, 100};
  g->columnCount = 3;
  g->centerContent = false;
  GameObject* cell = scene.CreateObject("c", grid);
  RunLayout(scene);
  const Vec2 placed = cell->AnchoredPosition();
  // Moves the cell away and reports whether a pass put it back, so true means that the grid took
  // part. The position {7, 7} has to differ from the placed one, or the answer would be true
  // either way.
  auto moveAndLayOut = [&] {
    cell->SetAnchoredPosition({7, 7});
    RunLayout(scene);
    return cell->AnchoredPosition() == placed;
  };
  EXPECT_TRUE(moveAndLayOut());
  g->SetEnabled(false);
  EXPECT_FALSE(moveAndLayOut());
  g->SetEnabled(true);
  EXPECT_TRUE(moveAndLayOut());
  grid->SetActive(false);
  EXPECT_FALSE(moveAndLayOut());
  grid->SetActive(true);
  EXPECT_TRUE(moveAndLayOut());
  // A group made after the list was taken, on an object deep in the tree.
  GameObject* inner = scene.CreateObject("Inner", cell);
  GameObject* innerCell = scene.CreateObject("ic", inner);
  innerCell->SetAnchoredPosition({5, 5});
  auto* v = inner->AddComponent<VerticalLayoutGroup>();
  v->controlChildWidth = true;
  RunLayout(scene);
  EXPECT_NE(innerCell->AnchoredPosition(), (Vec2{5, 5}));
  // Destroys the component and not its object, so the cell survives and stays where it was moved.
  scene.Destroy(g);
  scene.FlushDestroyed();
  EXPECT_FALSE(moveAndLayOut());
}

// Between passes that change nothing else, any write of a cell's rectangle is put right by
// the next pass, the second in a row included.
TEST_F(UiTest, GridPutsBackEveryRectangleWriteOfACell) {
  GameObject* grid = scene.CreateObject("Grid", canvas);
  grid->SetRect({0, 0}, {0, 0}, {0, 0}, {320, 320});
  auto* g = grid->AddComponent<GridLayoutGroup>();
  g->cellSize = {100, 100};
  std::vector<GameObject*> cells;
  for (int i = 0; i < 4; ++i) cells.push_back(scene.CreateObject("c", grid));
  RunLayout(scene);
  // The second pass starts from an arrangement that is already settled, so the writes below are
  // the one change the later passes have to notice.
  RunLayout(scene);
  const GameObject* c = cells[1];
  // Copies taken as the baseline; c points at the very cell that is written to below.
  const Vec2 min = c->AnchorMin(), max = c->AnchorMax(), pivot = c->Pivot(), at = c->AnchoredPosition(),
             size = c->SizeDelta();
  // Each entry writes the rectangle through a different setter, so a setter that fails to reach
  // the layout shows up under its own name.
  const std::vector<std::pair<const char*, std::function<void(GameObject*)>>> writes = {
      {"anchors", [](GameObject* o) { o->SetAnchors({0, 0}, {1, 1}); }},
      {"anchor min", [](GameObject* o) { o->SetAnchorMin({0.5f, 0.5f}); }},
      {"anchor max", [](GameObject* o) { o->SetAnchorMax({0.5f, 0.5f}); }},
      {"position", [](GameObject* o) { o->SetAnchoredPosition({3, 4}); }},
      {"size", [](GameObject* o) { o->SetSizeDelta({5, 6}); }},
      {"stretch", [](GameObject* o) { o->Stretch(1, 2, 3, 4); }},
      {"rectangle size", [](GameObject* o) { o->SetRectSize({7, 8}); }},
      {"local position", [](GameObject* o) { o->SetLocalPosition({9, 10}); }},
  };
  for (const auto& [what, write] : writes)
    for (int again = 0; again < 2; ++again) {
      write(cells[1]);
      RunLayout(scene);
      EXPECT_EQ(c->AnchorMin(), min) << what;
      EXPECT_EQ(c->AnchorMax(), max) << what;
      EXPECT_EQ(c->Pivot(), pivot) << what;
      EXPECT_EQ(c->AnchoredPosition(), at) << what;
      EXPECT_EQ(c->SizeDelta(), size) << what;
    }
}

// A grid laid out once and then changed places its cells as a grid built with the changed
// settings does: every input of the arrangement counts on the next pass.
TEST_F(UiTest, GridFollowsEveryChangeOfItsInputsAfterAFirstPass) {
  struct Grid {
    GameObject* root;
    GridLayoutGroup* g;
    std::vector<GameObject*> cells;
  };
  // Builds grids that are alike but for the name, so any difference between two of them comes from
  // when the change was made.
  auto make = [&](const char* name) {
    Grid m{scene.CreateObject(name, canvas), nullptr, {}};
    m.root->SetRect({0, 0}, {0, 0}, {0, 0}, {320, 320});
    m.g = m.root->AddComponent<GridLayoutGroup>();
    m.g->cellSize = {100, 100};
    for (int i = 0; i < 5; ++i) m.cells.push_back(scene.CreateObject("c", m.root));
    return m;
  };
  // A change is applied to both grids, so it must depend on nothing but the grid it is given.
  const std::vector<std::pair<const char*, std::function<void(Grid&)>>> changes = {
      {"cell size", [](Grid& m) { m.g->cellSize = {60, 80}; }},
      {"spacing", [](Grid& m) { m.g->spacing = {5, 7}; }},
      {"padding", [](Grid& m) { m.g->padding.left = 12; m.g->padding.top = 3; }},
      {"column count", [](Grid& m) { m.g->columnCount = 2; }},
      {"centring", [](Grid& m) { m.g->centerContent = false; }},
      {"own size", [](Grid& m) { m.root->SetSizeDelta({250, 400}); }},
      {"a cell deactivated", [](Grid& m) { m.cells[1]->SetActive(false); }},
      {"a cell moved last", [](Grid& m) { m.cells[0]->SetAsLastSibling(); }},
      {"a cell's pivot", [](Grid& m) { m.cells[2]->SetPivot({0, 0}); }},
      {"a cell's size written", [](Grid& m) { m.cells[3]->SetSizeDelta({1, 1}); }},
      {"a cell destroyed", [&](Grid& m) { scene.Destroy(m.cells[0]); }},
  };
  for (const auto& [what, change] : changes) {
    Grid before = make("Before");
    // This pass is what matters: "before" gets arranged with the old settings, while "fresh" is
    // changed before its first pass and so serves as the expected result.
    RunLayout(scene);
    change(before);
    Grid fresh = make("Fresh");
    change(fresh);
    RunLayout(scene);
    for (size_t i = 0; i < before.cells.size(); ++i) {
      // Such a cell is not placed any more. The old grid's keeps its place from the first pass and
      // the fresh one's never had one, so comparing them would fail.
      if (!before.cells[i]->ActiveSelf() || before.cells[i]->IsDestroying()) continue;  // left where it was
      EXPECT_EQ(before.cells[i]->AnchoredPosition(), fresh.cells[i]->AnchoredPosition()) << what << ", cell " << i;
      EXPECT_EQ(before.cells[i]->SizeDelta(), fresh.cells[i]->SizeDelta()) << what << ", cell " << i;
    }
    scene.Destroy(before.root);
    scene.Destroy(fresh.root);
    // The flush has to come after the comparison, which still reads the destroyed cell through its
    // pointer.
    scene.FlushDestroyed();
  }
}

TEST_F(UiTest, PressOnChildReachesAncestorHandlerAndReleaseTellsAboutTheDrag) {
  GameObject* field = Box("Field", canvas, {0, 0}, {720, 1280});
  auto* rec = field->AddComponent<Recorder>();
  // The piece is what the press hits, but it has no handler of its own, so the events must climb
  // to the field's recorder.
  GameObject* piece = Box("Piece", field, {300, 300}, {100, 100});
  events->PointerDown({350, 350});
  events->PointerMove({355, 352});  // under the threshold: no drag yet
  events->PointerUp({355, 352});
  EXPECT_EQ(rec->log, (std::vector<std::string>{"down", "up"}));
  EXPECT_FALSE(rec->lastDragging);
  rec->log.clear();
  events->PointerDown({350, 350});
  // Thirty pixels pass the threshold, and this one move delivers both "begin" and the first
  // "drag"; the next move adds the second.
  events->PointerMove({380, 350});
  events->PointerMove({420, 350});
  events->PointerUp({420, 350});
  EXPECT_EQ(rec->log, (std::vector<std::string>{"down", "begin", "drag", "drag", "up"}));
  EXPECT_TRUE(rec->lastDragging);
  (void)piece;
}

TEST_F(UiTest, DisabledDispatcherAndNonBlockingGroupsDeliverNothing) {
  GameObject* b = Box("Btn", canvas, {100, 100}, {200, 100});
  auto* btn = b->AddComponent<Button>();
  int clicks = 0;
  btn->onClick.Add([&] { ++clicks; });
  events->SetEnabled(false);
  events->PointerDown({150, 150});
  events->PointerUp({150, 150});
  EXPECT_EQ(clicks, 0);
  events->SetEnabled(true);
  events->PointerDown({150, 150});
  events->PointerUp({150, 150});
  EXPECT_EQ(clicks, 1);
  // A covering overlay that blocks touches eats the press; a non-blocking one lets it through.
  GameObject* overlay = Box("Overlay", canvas, {0, 0}, {720, 1280});
  // The overlay was created after the button and lies above it. A new group blocks until told
  // otherwise, so the count stays at 1.
  auto* group = overlay->AddComponent<CanvasGroup>();
  events->PointerDown({150, 150});
  events->PointerUp({150, 150});
  EXPECT_EQ(clicks, 1);
  group->blocksRaycasts = false;
  events->PointerDown({150, 150});
  events->PointerUp({150, 150});
  EXPECT_EQ(clicks, 2);
  // Released elsewhere: no click. Not interactable: no click.
  events->PointerDown({150, 150});
  events->PointerUp({600, 900});
  // The overlay still lets presses through at this point, so it is the button itself that has to
  // refuse the click.
  btn->SetInteractable(false);
  events->PointerDown({150, 150});
  events->PointerUp({150, 150});
  EXPECT_EQ(clicks, 2);
}

TEST_F(UiTest, TopmostGraphicWinsAndCanvasSortingReordersIt) {
  GameObject* a = Box("A", canvas, {0, 0}, {200, 200});
  GameObject* b = Box("B", canvas, {100, 100}, {200, 200});
  // Both boxes cover this point, and the later sibling is on top.
  EXPECT_EQ(EventSystem::Raycast(scene, {150, 150}), b);
  // Its own sorting order lifts A above the sibling that follows it, though the child order is
  // unchanged.
  auto* cv = a->AddComponent<Canvas>();
  cv->overrideSorting = true;
  cv->sortingOrder = 3;
  EXPECT_EQ(EventSystem::Raycast(scene, {150, 150}), a);
  // The canvas covers this point but has no graphic, so an empty place gives null and not the
  // canvas.
  EXPECT_EQ(EventSystem::Raycast(scene, {650, 650}), nullptr);
}

TEST_F(UiTest, HitAreaPointQueryFollowsTheObject) {
  GameObject* cell = scene.CreateObject("Cell", canvas);
  cell->SetRect({0, 0}, {0, 0}, {100, 100}, {50, 50});
  auto* h = cell->AddComponent<HitArea>();
  h->SetSize({50, 50});
  EXPECT_EQ(HitArea::OverlapPoint(scene, {125, 125}), h);
  EXPECT_EQ(HitArea::OverlapPoint(scene, {160, 125}), nullptr);
  // The cell now spans 140 to 190 in x. No layout pass follows, so the query has to read the
  // current position and not a stored one.
  cell->SetAnchoredPosition({140, 100});
  EXPECT_EQ(HitArea::OverlapPoint(scene, {160, 125}), h);
}

// The hit test of many children of one parent takes the parent's frame once; it must answer
// exactly as the test of each child alone, on the edges too, under a scaled, turned parent
// and for children with stretched anchors, pivots and turns of their own.
TEST_F(UiTest, HitAreasUnderOneParentFrameAnswerAsEachAlone) {
  GameObject* board = scene.CreateObject("Board", canvas);
  // Uneven sizes, a different scale on each axis and a turn keep errors from cancelling out, as
  // they could with round numbers.
  board->SetRect({0.5f, 0.5f}, {0.5f, 0.5f}, {13.3f, -41.7f}, {517.f, 333.f});
  board->localScale = {0.83f, 1.17f};
  board->localRotation = 7.5f;
  std::vector<HitArea*> cells;
  for (int k = 0; k < 6; ++k) {
    GameObject* cell = scene.CreateObject("Cell", board);
    if (k == 5) cell->Stretch(11, 7, 23, 5);
    else cell->SetRect({0.1f * k, 0.2f}, {0.1f * k + 0.15f, 0.2f}, {3.1f * k, -2.2f}, {61.f + k, 47.f});
    cell->SetPivot({0.25f * (k % 3), 0.5f});
    cell->localRotation = k == 3 ? 30.f : 0.f;
    auto* h = cell->AddComponent<HitArea>();
    // Needs the rectangle set above, since the size of a stretched cell comes from its parent. It
    // makes the area as large as the rectangle, so the corners tested below fall on or near its
    // edges.
    h->SetSize(cell->RectSize());
    h->offset = {k == 2 ? 4.f : 0.f, 0};
    cells.push_back(h);
  }
  RunLayout(scene);
  // Taken after the layout pass. It describes the board as it stands now, so moving the board
  // afterwards would make it out of date.
  const GameObject::ParentFrame frame = board->FrameForChildren();
  // The overload that takes the inverse lets a caller testing many areas work it out once.
  const Affine inverse = frame.toWorld.Inverse();
  int inside = 0;
  for (HitArea* h : cells) {
    GameObject* o = h->gameObject();
    Vec2 corners[4];
    o->GetWorldCorners(corners);
    // On the corners a rounding difference is enough to change the answer, so they show whether
    // the shortcuts compute exactly as the single test does.
    std::vector<Vec2> points{corners[0], corners[1], corners[2], corners[3], o->WorldRect().Center()};
    for (float x = -400; x <= 400; x += 7.3f)
      for (float y = -300; y <= 300; y += 9.1f) points.push_back(board->WorldPosition() + Vec2{x, y});
    for (Vec2 p : points) {
      const bool alone = h->Contains(p);
      EXPECT_EQ(h->ContainsUnder(frame, p), alone) << o->Name() << " at " << p.x << ", " << p.y;
      EXPECT_EQ(h->ContainsUnder(frame, inverse, p), alone) << o->Name() << " at " << p.x << ", " << p.y;
      // Adds 1 for a hit and 0 for a miss.
      inside += alone;
    }
  }
  EXPECT_GT(inside, 50);  // the points reach into the cells, not only around them
}

// The raycast works out each parent's frame once per walk: under scaled, turned and nested
// parents it must find what testing each graphic alone finds.
TEST_F(UiTest, RaycastUnderTurnedNestedParentsFindsWhatEachGraphicAloneFinds) {
  GameObject* board = scene.CreateObject("Board", canvas);
  board->SetRect({0.5f, 0.5f}, {0.5f, 0.5f}, {13.3f, -41.7f}, {517.f, 333.f});
  board->localScale = {0.83f, 1.17f};
  board->localRotation = 7.5f;
  GameObject* inner = scene.CreateObject("Inner", board);
  // A turned parent inside a turned and scaled one, so a frame worked out without the outer parent
  // gives wrong hits.
  inner->Stretch(21, 13, 8, 30);
  inner->localRotation = -11.f;
  std::vector<Graphic*> graphics;
  for (int k = 0; k < 6; ++k) {
    GameObject* o = Box("G", k % 2 ? inner : board, {40.f * k - 120.f, 25.f * k - 90.f}, {90.f + 3 * k, 70.f});
    // Box 4 has anchors 0.2 apart, so its width also depends on the parent's width.
    o->SetRect({0.1f * k, 0.3f}, {0.1f * k + (k == 4 ? 0.2f : 0.f), 0.3f}, {17.f * k - 60.f, 9.f - 11.f * k}, {90.f + 3 * k, 70.f});
    o->SetPivot({0.2f * (k % 4), 0.6f});
    o->localRotation = k == 3 ? 25.f : 0.f;
  }
  // In draw order: Inner (the board's first child) and its boxes, then the board's own.
  for (GameObject* parent : {inner, board})
    for (GameObject* o : parent->Children())
      if (Image* image = o->GetComponent<Image>()) graphics.push_back(image);
  RunLayout(scene);
  int hits = 0;
  for (float x = -320; x <= 320; x += 6.1f)
    for (float y = -260; y <= 260; y += 5.3f) {
      const Vec2 p = board->WorldPosition() + Vec2{x, y};
      GameObject* expected = nullptr;  // the last graphic in draw order containing the point
      for (Graphic* g : graphics)
        if (g->Contains(p)) expected = g->gameObject();
      // Stops at the first difference, as the loops cover about ten thousand points and one wrong
      // frame would fail at a great many of them.
      ASSERT_EQ(EventSystem::Raycast(scene, p), expected) << p.x << ", " << p.y;
      hits += expected != nullptr;
    }
  // Without this the test would pass if neither way ever found anything.
  EXPECT_GT(hits, 200);
}

TEST_F(UiTest, AnimatorTriggerPlaysItsClipAndANewTriggerReplacesIt) {
  GameObject* w = scene.CreateObject("Window", canvas);
  auto* group = w->AddComponent<CanvasGroup>();
  auto* anim = w->AddComponent<Animator>();
  AnimClip open;
  // The flag says that the key brings its own start values. The pairs are start and target for
  // scale, and the two numbers after them are the same for alpha.
  open.keys.push_back({TweenProperty::Scale, true, {0.5f, 0.5f}, {1, 1}, 0, 0, 0.2f, 0, Ease::Linear});
  open.keys.push_back({TweenProperty::Alpha, true, {}, {}, 0, 1, 0.2f, 0, Ease::Linear});
  AnimClip close;
  // With the flag off the scale starts from whatever it is when the clip begins, here about 0.75.
  close.keys.push_back({TweenProperty::Scale, false, {}, {0.8f, 0.8f}, 0, 0, 0.2f, 0, Ease::Linear});
  anim->clips["Open"] = open;
  anim->clips["Close"] = close;
  anim->SetTrigger("Open");
  // Start values apply inside SetTrigger, before any frame, so the window doesn't show at full
  // size first.
  EXPECT_FLOAT_EQ(w->localScale.x, 0.5f);
  EXPECT_FLOAT_EQ(group->alpha, 0.f);
  for (int i = 0; i < 6; ++i) scene.Tick();
  // Six frames are 0.1 s, half of the 0.2 s clip: halfway from 0.5 to 1.
  EXPECT_NEAR(w->localScale.x, 0.75f, 0.01f);
  anim->SetTrigger("Close");
  for (int i = 0; i < 20; ++i) scene.Tick();
  EXPECT_FLOAT_EQ(w->localScale.x, 0.8f);
  // The close clip has no alpha key, so nothing moves the alpha on from where the open clip left
  // it.
  EXPECT_NEAR(group->alpha, 0.5f, 0.02f);  // the open fade was stopped halfway
  anim->SetTrigger("Missing");
  // A name without a clip is ignored and doesn't replace the last trigger.
  EXPECT_EQ(anim->LastTrigger(), "Close");
}

}  // namespace
