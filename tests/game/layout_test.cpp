// Layout adaptation: the board's width and cell size, pixel snapping, and the tall-screen
// adjustments.
#include <gtest/gtest.h>

#include "platform/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Layout.h"
#include "ui/BoardAutoScaler.h"
#include "ui/BoardScaler.h"
#include "ui/CanvasScaleSetter.h"
#include "ui/GameController.h"
#include "ui/GamePlayCanvasFix.h"

using namespace platform;

namespace {
// Sets up one board on a canvas whose reference resolution equals the screen, so sizes in the
// tests read directly as pixels. The scene owns the objects and the pointers only look into it, so
// they are good for as long as this struct lives.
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
    RunLayout(scene);
    board = scene.CreateObject("Board", canvas);
    board->SetRect({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 600});
    grid = board->AddComponent<GridLayoutGroup>();
    scaler = board->AddComponent<game::BoardAutoScaler>();
    scaler->cellAmount = cells;
    scaler->spacing = spacing;
    scaler->maxSize = maxSize;
    scaler->minPadding = padding;
    // Called by hand because the four settings above are assigned only after the component was
    // added; the sizes the tests read must come from these values.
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
    // With a controller the aspect follows the screen size; without one the test sets the static
    // screenAspect itself before building the scene.
    if (withController) canvas->AddComponent<game::GameController>();
    scaler = canvas->AddComponent<CanvasScaler>();
    scaler->matchWidthOrHeight = 1;
    canvas->AddComponent<game::CanvasScaleSetter>();
    GameObject* field = scene.CreateObject("Field", canvas);
    fix = field->AddComponent<game::GamePlayCanvasFix>();
    fix->hints = scene.CreateObject("Hints", field);
    fix->shapesPanel = scene.CreateObject("Shapes", field);
    fix->hints->anchoredPosition.y = hintsY;
    scene.Tick();
  }
};
}  // namespace

TEST(GameLayout, BoardFillsTheCanvasWidthUpToItsMaximum) {
  // The width is the canvas less the padding on both sides, capped at 1000: 1080 - 40 = 1040
  // becomes 1000, and 900 - 40 gives 860. Gaps lie only between cells, so eight cells with spacing
  // 4 get (860 - 7 * 4) / 8 = 104.
  struct Case {
    float canvasWidth;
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
  // A tie goes to the even neighbour: 2.5 gives 2 where rounding half up would give 3, while 3.5
  // gives 4. 2.4 is the ordinary case.
  struct Case {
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
    // The grid's values are set before this line because the snapping happens as the component is
    // added; no tick or call follows before the checks.
    auto* snap = g->AddComponent<game::BoardScaler>();  // scale 1: one unit is one pixel
    EXPECT_FLOAT_EQ(grid->spacing.x, k.expected) << k.spacing;
    EXPECT_FLOAT_EQ(grid->cellSize.x, 61.f);
    EXPECT_FLOAT_EQ(snap->araundPixel.x, 61.f);
  }
}

TEST(GameLayout, TallScreensMatchTheWidthAndSpreadThePlayField) {
  // 1.775 is already a little over the 1.77 in the formula, yet it must still match the height and
  // shift nothing.
  struct Case {
    float aspect;
    float match;
    float shift;
  } cases[] = {{1.775f, 1.f, 0.f}, {2.0f, 0.f, 100.f * (2.0f / 1.77f - 1.f)}};
  for (const Case& k : cases) {
    game::GameController::screenAspect = k.aspect;
    TallScreenScene t(false);
    CanvasScaler* scaler = t.scaler;
    game::GamePlayCanvasFix* fix = t.fix;
    EXPECT_FLOAT_EQ(scaler->matchWidthOrHeight, k.match) << k.aspect;
    EXPECT_NEAR(fix->hints->anchoredPosition.y, k.shift, 1e-3) << "the hints move up";
    EXPECT_NEAR(fix->shapesPanel->anchoredPosition.y, -k.shift, 1e-3) << "the shapes move down";
  }
  // Ties the formula to a plain number: 2.0 / 1.77 is about 1.1299, so the panels move about 13
  // units.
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
  // The shift counts from the starting position and does not add up: 900 / 400 = 2.25 gives about
  // 27.1, then 800 / 360 gives about 25.6, so the hints stand near 425.6 and not 452.7. The last
  // step brings them back to exactly 400.
  const struct {
    Vec2 size;
    float match, shift;
  } steps[] = {{{400, 900}, 0.f, 100.f * (2.25f / 1.77f - 1.f)}, {{360, 800}, 0.f, 100.f * (800.f / 360.f / 1.77f - 1.f)},
               {{720, 1280}, 1.f, 0.f}};
  for (const auto& s : steps) {
    // No tick follows, so the resize itself has to update the aspect, the canvas match and both
    // panels.
    scene.SetScreenSize(s.size);
    EXPECT_NEAR(game::GameController::screenAspect, s.size.y / s.size.x, 1e-5);
    EXPECT_FLOAT_EQ(scaler->matchWidthOrHeight, s.match) << s.size.x;
    EXPECT_NEAR(fix->hints->anchoredPosition.y, 400 + s.shift, 1e-3) << s.size.x;
    EXPECT_NEAR(fix->shapesPanel->anchoredPosition.y, -s.shift, 1e-3) << s.size.x;
  }
  game::GameController::screenAspect = 1.775f;
}
