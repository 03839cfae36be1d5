// Layout adaptation: the board's width and cell size, pixel snapping, and the tall-screen
// adjustments.
#include <gtest/gtest.h>

#include "platform/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/HitArea.h"
#include "platform/ui/Layout.h"
#include "ui/BlockAutoScaler.h"
#include "ui/BoardAutoScaler.h"
#include "ui/BoardScaler.h"
#include "ui/CanvasScaleSetter.h"
#include "ui/GameController.h"
#include "ui/GamePlayCanvasFix.h"

using namespace platform;

namespace {
// A one-board rig that runs the scaler once. Canvas, board, grid and scaler are made in that
// order, and the tests read the result right after construction with no frame in between.
struct Board {
  Scene scene;
  GameObject* canvas;
  GameObject* board;
  GridLayoutGroup* grid;
  game::BoardAutoScaler* scaler;
  explicit Board(Vec2 canvasSize, int cells, float spacing, float maxSize, float padding) {
    scene.SetScreenSize(canvasSize);
    canvas = scene.CreateObject("Canvas");
    canvas->AddComponent<CanvasScaler>()->referenceResolution = canvasSize;  // 1 unit = 1 pixel
    // Gives the canvas its size before the board under it exists, so ChangeSize() at the end has a
    // laid-out canvas width to work from.
    RunLayout(scene);
    board = scene.CreateObject("Board", canvas);
    // Both anchors sit at the centre, so the size given here is the board's real size. The 600 of
    // width is replaced by the scaler, while the 600 of height must survive.
    board->SetRect({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 600});
    grid = board->AddComponent<GridLayoutGroup>();
    scaler = board->AddComponent<game::BoardAutoScaler>();
    scaler->cellAmount = cells;
    scaler->spacing = spacing;
    scaler->maxSize = maxSize;
    scaler->minPadding = padding;
    scaler->ChangeSize();
  }
};
// A canvas that matches height, with the tall-screen setter and a play field's spread on a
// hint panel (at `hintsY`) and a shape panel; started at 720 x 1280.
struct TallScreenScene {
  Scene scene;
  CanvasScaler* scaler;
  game::GamePlayCanvasFix* fix;
  explicit TallScreenScene(bool withController, float hintsY = 0) {
    scene.SetScreenSize({720, 1280});
    GameObject* canvas = scene.CreateObject("Canvas");
    if (withController) canvas->AddComponent<game::GameController>();
    scaler = canvas->AddComponent<CanvasScaler>();
    scaler->matchWidthOrHeight = 1;
    canvas->AddComponent<game::CanvasScaleSetter>();
    GameObject* field = scene.CreateObject("Field", canvas);
    fix = field->AddComponent<game::GamePlayCanvasFix>();
    fix->hints = scene.CreateObject("Hints", field);
    fix->shapesPanel = scene.CreateObject("Shapes", field);
    // Only y changes and x is read back and kept. The height is in place before the first frame,
    // so the shift is measured from `hintsY` and not from zero.
    fix->hints->SetAnchoredPosition({fix->hints->AnchoredPosition().x, hintsY});
    scene.Tick();
  }
};
}  // namespace

TEST(GameLayout, BoardFillsTheCanvasWidthUpToItsMaximum) {
  struct Case {
    float canvasWidth;
    // The width is the canvas less the padding on both sides, capped at the maximum: 1080 - 40 =
    // 1040 becomes 1000, and 900 - 40 = 860 stays. Gaps come off before the division: eight cells
    // with seven gaps of 4 leave 832, so 104 each.
    int cells;
    float spacing, width, cell;
  } cases[] = {{1080, 10, 0, 1000, 100}, {900, 10, 0, 860, 86}, {900, 8, 4, 860, 104}};
  for (const Case& k : cases) {
    Board b({k.canvasWidth, 1600}, k.cells, k.spacing, 1000, 20);
    EXPECT_FLOAT_EQ(b.board->RectSize().x, k.width) << k.canvasWidth;
    EXPECT_FLOAT_EQ(b.board->RectSize().y, 600) << "height is left as it is";
    EXPECT_FLOAT_EQ(b.grid->cellSize.x, k.cell);
    EXPECT_FLOAT_EQ(b.scaler->Size(), k.cell / 56.f);
  }
}

TEST(GameLayout, PixelSnappingRoundsHalfToEven) {
  struct Case {
    // Plain rounding away from zero would turn 2.5 into 3. The pair 2.5 and 3.5 tells the two
    // rules apart, as only half-to-even gives 2 and 4.
    float spacing, expected;
  } cases[] = {{2.5f, 2}, {3.5f, 4}, {2.4f, 2}};
  for (const Case& k : cases) {
    Scene scene;
    scene.SetScreenSize({720, 1280});
    GameObject* canvas = scene.CreateObject("Canvas");
    canvas->AddComponent<CanvasScaler>();
    GameObject* g = scene.CreateObject("Grid", canvas);
    auto* grid = g->AddComponent<GridLayoutGroup>();
    grid->spacing = {k.spacing, k.spacing};
    grid->cellSize = {60.6f, 60.6f};
    // No frame runs between this line and the checks, so the snapping happens while the component
    // is being added. Spacing and cell size must therefore be set on the grid first.
    auto* snap = g->AddComponent<game::BoardScaler>();  // scale 1: one unit is one pixel
    EXPECT_FLOAT_EQ(grid->spacing.x, k.expected) << k.spacing;
    EXPECT_FLOAT_EQ(grid->cellSize.x, 61.f);
    EXPECT_FLOAT_EQ(snap->araundPixel.x, 61.f);
  }
}

TEST(GameLayout, TallScreensMatchTheWidthAndSpreadThePlayField) {
  struct Case {
    // The first aspect lies slightly above 1.77, where the formula would already give a shift of
    // about 0.28. The expected 0 shows that such a screen is left wholly alone and not moved a
    // little.
    float aspect;
    float match;
    float shift;
  } cases[] = {{1.775f, 1.f, 0.f}, {2.0f, 0.f, 100.f * (2.0f / 1.77f - 1.f)}};
  for (const Case& k : cases) {
    // Must be set before the scene is built, because its first frame reads it. The scene has no
    // GameController here, so the value stays as written.
    game::GameController::screenAspect = k.aspect;
    TallScreenScene t(false);
    CanvasScaler* scaler = t.scaler;
    game::GamePlayCanvasFix* fix = t.fix;
    EXPECT_FLOAT_EQ(scaler->matchWidthOrHeight, k.match) << k.aspect;
    EXPECT_NEAR(fix->hints->AnchoredPosition().y, k.shift, 1e-3) << "the hints move up";
    EXPECT_NEAR(fix->shapesPanel->AnchoredPosition().y, -k.shift, 1e-3) << "the shapes move down";
  }
  EXPECT_NEAR(100.f * (2.0f / 1.77f - 1.f), 13.0f, 0.05f);
  // The aspect is static and outlives the scene, so it is put back for the tests that run after
  // this one.
  game::GameController::screenAspect = 1.775f;
}

TEST(GameLayout, AResizedWindowDecidesTheTallScreenLayoutAgain) {
  TallScreenScene t(true, 400);
  Scene& scene = t.scene;
  CanvasScaler* scaler = t.scaler;
  game::GamePlayCanvasFix* fix = t.fix;
  const struct {
    Vec2 size;
    // Aspect 2.25 gives a shift of about 27.12 and 800/360 about 25.55. The last step returns to
    // the starting size and must undo both changes completely.
    float match, shift;
  } steps[] = {{{400, 900}, 0.f, 100.f * (2.25f / 1.77f - 1.f)}, {{360, 800}, 0.f, 100.f * (800.f / 360.f / 1.77f - 1.f)},
               {{720, 1280}, 1.f, 0.f}};
  for (const auto& s : steps) {
    // The checks follow without a Tick, so the resize itself has to update the aspect, the match
    // and both panels.
    scene.SetScreenSize(s.size);
    EXPECT_NEAR(game::GameController::screenAspect, s.size.y / s.size.x, 1e-5);
    EXPECT_FLOAT_EQ(scaler->matchWidthOrHeight, s.match) << s.size.x;
    // Each shift counts from the original 400. Adding to the last position would give about 452.67
    // at the second step instead of 425.55.
    EXPECT_NEAR(fix->hints->AnchoredPosition().y, 400 + s.shift, 1e-3) << s.size.x;
    EXPECT_NEAR(fix->shapesPanel->AnchoredPosition().y, -s.shift, 1e-3) << s.size.x;
  }
  game::GameController::screenAspect = 1.775f;
}

namespace {
// Writes a cell's size in the late-update step, when armed.
struct LateWriter : Component {
  // Null means disarmed. LateUpdate clears it after one write, so the frames that follow are quiet
  // again.
  GameObject* cell = nullptr;
  Vec2 size{};
  void LateUpdate() override {
    if (cell) cell->SetSizeDelta(size);
    cell = nullptr;
  }
};
}  // namespace

// A cell's touch area keeps the cell's size through frames in which nothing changed and
// follows every later write: of the cell's rectangle, of the area's own size, one made earlier
// in the same late-update step, and (for a cell stretched over its parent) of the parent's size.
TEST(CellTouchArea, FollowsTheCellAfterQuietFrames) {
  Scene scene;
  GameObject* board = scene.CreateObject("Board");
  board->SetRect({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 600});
  auto* writer = board->AddComponent<LateWriter>();  // late-updated before the cells
  auto cellWithArea = [&](const char* name) {
    GameObject* cell = scene.CreateObject(name, board);
    auto* hit = cell->AddComponent<HitArea>();
    auto* fit = cell->AddComponent<game::BlockAutoScaler>();
    fit->boxCollider2D = hit;
    fit->rectTransform = cell;
    return std::pair{cell, hit};
  };
  auto [cell, hit] = cellWithArea("Block");
  cell->SetRect({0, 1}, {0.5f, 0.5f}, {0, 0}, {60, 60});
  auto [fill, fillHit] = cellWithArea("Fill");
  // Insets of 10 on each side of the 600 x 600 board leave 580 x 580, and this size changes
  // whenever the board's does.
  fill->Stretch(10, 10, 10, 10);
  for (int i = 0; i < 3; ++i) scene.Tick();
  EXPECT_EQ(hit->Size(), (Vec2{60, 60}));
  EXPECT_EQ(fillHit->Size(), (Vec2{580, 580}));

  cell->SetSizeDelta({70, 50});
  scene.Tick();
  EXPECT_EQ(hit->Size(), (Vec2{70, 50})) << "the cell's size written";
  // A size written straight to the area does not last: the next frame must bring back the cell's
  // 70 x 50.
  hit->SetSize({1, 1});
  scene.Tick();
  EXPECT_EQ(hit->Size(), (Vec2{70, 50})) << "the area's size written";
  scene.Tick();
  writer->cell = cell;
  writer->size = {80, 40};
  scene.Tick();
  EXPECT_EQ(hit->Size(), (Vec2{80, 40})) << "written earlier in the same step";
  // Waiting through a time inactive while the lists were collected anew.
  cell->SetActive(false);
  scene.CreateObject("Other", board);
  scene.Tick();
  cell->SetActive(true);
  scene.Tick();
  cell->SetSizeDelta({90, 20});
  scene.Tick();
  EXPECT_EQ(hit->Size(), (Vec2{90, 20})) << "written after a time inactive";
  // The x anchors now span the parent and the y anchors meet, so the width is the parent's plus a
  // delta of 0, and the height is the delta of 30.
  cell->SetAnchors({0, 0.5f}, {1, 0.5f});  // now its width is its parent's
  cell->SetSizeDelta({0, 30});
  scene.Tick();
  // Only the parent is written here, yet both areas must change: the cell's to 400 x 30, and the
  // stretched one's to 400 - 20 by 300 - 20.
  board->SetSizeDelta({400, 300});
  scene.Tick();
  EXPECT_EQ(hit->Size(), (Vec2{400, 30})) << "a cell whose size follows its parent";
  EXPECT_EQ(fillHit->Size(), (Vec2{380, 280})) << "a stretched cell";
}
