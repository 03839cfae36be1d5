// The board status check: clears, the score of a move, the count-up, the fit test that greys
// shapes and reports a stuck game, and a whole classic game played through pointer events.
#include <gtest/gtest.h>

#include "PlayFieldFixture.h"
#include "core/NumberText.h"
#include "platform/ui/Graphic.h"

using namespace testing_game;
using game::GameMode;

// Up to five lines the bonus is 50 * n * (n + 1), so each further line adds 100 more than the one
// before. Six lines break that pattern: 1800 is expected, not 2100, which is why the values are
// listed and not computed.
TEST(GameScoring, BonusDependsOnlyOnTheLinesOfTheMove) {
  const std::pair<int, int> table[] = {{0, 0}, {1, 100}, {2, 300}, {3, 600}, {4, 1000}, {5, 1500}, {6, 1800}};
  for (auto [lines, bonus] : table) EXPECT_EQ(game::GamePlay::LineBonus(lines), bonus) << lines;
}

TEST(GameScoring, EveryCellOfACompletedLineCounts) {
  struct Case {
    const char* what;
    std::function<void(Field&)> prepare;
    int shape, row, column;
    int points, lines;
  } cases[] = {
      {"bar of 3 completing a row", [](Field& f) { f.FillRow(5, {2, 3, 4}); }, 8, 5, 2, 10 * 10 + 100, 1},
      {"one block completing its row and column",
       [](Field& f) {
         f.FillRow(4, {6});
         f.FillColumn(6, {4});
       },
       0, 4, 6, 10 * 19 + 300, 2},
      {"square completing nothing", [](Field&) {}, 7, 0, 0, 40, 0},
      {"two rows and one column",
       [](Field& f) {
         f.FillRow(0, {0, 1});
         f.FillRow(1, {0, 1});
         f.FillColumn(0, {0, 1});
       },
       7, 0, 0, 10 * (20 + 8) + 600, 3},
  };
  for (const Case& k : cases) {
    Field f;
    k.prepare(f);
    f.SetShapes({k.shape, -1, -1});
    int breaks = 0;
    f.gp()->OnBreakLine.Add([&] { ++breaks; });
    const int vib = f.fakes()->vibrations;
    ASSERT_TRUE(f.Drag(0, k.row, k.column)) << k.what;
    EXPECT_EQ(f.score()->Score, k.points) << k.what;
    EXPECT_EQ(f.fakes()->vibrations - vib, breaks) << k.what;
    if (k.lines > 0) {
      EXPECT_EQ(breaks, k.lines >= 3 ? 2 : (k.lines == 2 ? 2 : 1)) << k.what;
      const game::GamePlay* gp = f.gp();
      const platform::AudioClip* expected = k.lines == 1 ? gp->lineClear1 : k.lines == 2 ? gp->lineClear2 : gp->lineClear3;
      EXPECT_NE(expected, nullptr);
      EXPECT_EQ(f.fakes()->lastClip, expected) << k.what << ": the clip of " << k.lines << " lines";
      EXPECT_EQ(f.cell(k.row, k.column)->isFilled, false) << k.what;
    }
    EXPECT_EQ(f.score()->txtScore->GetText(), game::FormatNumber(k.points)) << k.what;
  }
}

TEST(GameScoring, ColumnsClearAfterRowsAndTheCellsEmptyOneByOne) {
  Field f;
  f.FillRow(0, {0});
  f.FillColumn(0, {0});
  f.SetShapes({0, -1, -1});
  ASSERT_TRUE(f.Drag(0, 0, 0, false));
  // The move's result is settled at the drop; the cells only show it later.
  for (int i = 0; i < 10; ++i) {
    EXPECT_FALSE(f.cell(0, i)->isFilled);
    EXPECT_FALSE(f.cell(i, 0)->isFilled);
  }
  // Looks at the picture, not at isFilled, which is already false by now. A missing sprite, a
  // faded colour or a changed scale each means that the cell has begun to clear.
  auto shownFull = [&](int r, int c) {
    const platform::Image* img = f.cell(r, c)->blockImage;
    return img->sprite != nullptr && img->color.a == 1.f && img->gameObject()->localScale.x == 1.f;
  };
  EXPECT_TRUE(shownFull(0, 5)) << "nothing is shown cleared before the check";
  f.Seconds(0.1f);  // the check has run: the row starts one frame later
  f.Frames(2);
  EXPECT_FALSE(shownFull(0, 0));
  EXPECT_TRUE(shownFull(0, 9)) << "a row empties left to right";
  EXPECT_TRUE(shownFull(5, 0)) << "columns wait 0.1 s after the rows";
  f.Seconds(0.03f);  // about 0.05 s into the row
  EXPECT_FALSE(shownFull(0, 1)) << "the row has moved on";
  // The corner (0, 0) belongs to both lines and goes with the row, so (1, 0) is the first cell
  // that shows when the column starts.
  EXPECT_TRUE(shownFull(1, 0)) << "the column's first own cell waits for the column's start at 0.1 s";
  f.Seconds(1.0f);
  for (int i = 0; i < 10; ++i) {
    EXPECT_FALSE(f.cell(0, i)->isFilled);
    EXPECT_FALSE(f.cell(i, 0)->isFilled);
  }
  // The clear animation has ended: pictures gone, scale restored.
  EXPECT_EQ(f.cell(0, 9)->blockImage->sprite, nullptr);
  EXPECT_FLOAT_EQ(f.cell(0, 9)->blockImage->gameObject()->localScale.x, 1.f);
}

TEST(GameScoring, CountUpShowsNineStepsThenTheValueAndHidesTheDecoration) {
  Field f;
  game::ScoreManager* s = f.score();
  f.Seconds(1.5f);
  s->AddScore(10, true);
  std::vector<std::string> shown{s->txtScore->GetText()};
  for (int i = 0; i < 9; ++i) {
    f.Frames(1);
    shown.push_back(s->txtScore->GetText());
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
  EXPECT_TRUE(s->scoreAnimator->ActiveSelf());
  f.Seconds(1.1f);
  EXPECT_FALSE(s->scoreAnimator->ActiveSelf());
  EXPECT_EQ(game::FormatNumber(1234567), "1,234,567");
}

// The fit test goes by isFilled alone: the bar of 2 needs both (9, 8) and (9, 9), and still fits
// although (9, 9) is marked unavailable. A shape that fits nowhere is dimmed to an alpha of
// 50/255, about 0.196.
TEST(GameFitTest, GreysShapesThatFitNowhereAndReportsAStuckGame) {
  Field f;
  // Only (9, 9) and (9, 8) are free; the tutorial-style closed cell still counts as free.
  for (int r = 0; r < 10; ++r) f.FillRow(r, r == 9 ? std::initializer_list<int>{8, 9} : std::initializer_list<int>{});
  f.cell(9, 9)->isAvailable = false;
  f.SetShapes({1, 7, -1});  // a horizontal bar of 2 fits, the square does not
  std::vector<game::ShapeInfo*> shapes{f.spawner()->ShapeInContainer(0), f.spawner()->ShapeInContainer(1)};
  EXPECT_TRUE(f.gp()->CanExistingBlocksPlaced(shapes));
  auto alpha = [](game::ShapeInfo* s) { return s->firstBlock.block->GetComponent<platform::Image>()->color.a; };
  EXPECT_FLOAT_EQ(alpha(shapes[0]), 1.f);
  EXPECT_NEAR(alpha(shapes[1]), 50.f / 255.f, 1e-4);
  // Nothing fits any more: the refill's check reports the ending after 0.3 s.
  f.cell(9, 8)->ConvertToFilledBlock(0);
  f.spawner()->FillShapeContainer();
  // The two waits straddle the 0.3 s delay: at 0.2 s nothing may be reported, at 0.4 s the report
  // must have come, and exactly once.
  f.Seconds(0.2f);
  EXPECT_FALSE(f.fakes()->Logged("alert:0"));
  f.Seconds(0.2f);
  EXPECT_EQ(f.fakes()->Count("alert:0"), 1);
  EXPECT_EQ(f.fakes()->Count("rescue:0"), 1);
}

TEST(GameFitTest, WaitsUntilEveryClearingLineHasRun) {
  Field f;
  f.SetShapes({12, -1, -1});  // a 5-bar, on a full board
  for (int r = 0; r < 10; ++r) f.FillRow(r);
  game::GamePlay* gp = f.gp();
  // The move is started directly because nothing can be dropped on a full board. Row 9 is its only
  // line; once cleared, it has room for the 5-bar, so a check that ran too early would wrongly
  // report a stuck game.
  gp->BeginMove({}, {gp->GetEntireRow(9)}, {}, false);
  EXPECT_TRUE(gp->HasPendingBoardWork());
  f.spawner()->CheckOnBoardShapeStatus();  // held until the move has been shown
  f.Seconds(1.f);
  EXPECT_FALSE(gp->HasPendingBoardWork());
  EXPECT_FALSE(f.fakes()->Logged("alert:0")) << "the check judged the board before the line had cleared";
  // With no clear running the same check reports at once.
  f.FillRow(9);
  f.spawner()->CheckOnBoardShapeStatus();
  EXPECT_TRUE(f.fakes()->Logged("alert:0"));
}

TEST(GameWhole, AClassicGamePlayedThroughPointerEventsEndsWhenNothingFits) {
  // The fixed seed makes the game repeatable, so a failure can be replayed.
  Field f({.seed = 2024});
  int moves = 0;
  while (!f.fakes()->Logged("alert:0") && moves < 400) {
    bool moved = false;
    for (int c = 0; c < 3 && !moved; ++c) {
      game::ShapeInfo* s = f.spawner()->ShapeInContainer(static_cast<size_t>(c));
      if (!s) continue;
      for (int r = 0; r < 10 && !moved; ++r)
        for (int col = 0; col < 10 && !moved; ++col) {
          bool fits = true;
          for (auto& b : s->ShapeBlocks) {
            // startOffsetX belongs to the row and startOffsetY to the column, despite their
            // letters. Subtracting them makes (r, col) the place of the shape's starting block,
            // the same target that Drag gets. A position off the board yields null and counts as
            // not fitting.
            game::Block* cell = f.cell(r + b.rowID - s->startOffsetX, col + b.columnID - s->startOffsetY);
            fits = fits && cell && !cell->isFilled;
          }
          if (fits) moved = f.Drag(c, r, col);
        }
    }
    // With no move found, the delayed stuck report gets time to arrive. If it still hasn't, the
    // assertion below stops the test; otherwise the loop would never end, because moves no longer
    // grows.
    if (!moved) f.Seconds(0.5f);
    else ++moves;
    ASSERT_TRUE(moved || f.fakes()->Logged("alert:0")) << "a shape fits but the game did not end";
  }
  EXPECT_TRUE(f.fakes()->Logged("alert:0"));
  EXPECT_EQ(f.gp()->MoveCount, moves);
  // Each move places at least one block worth 10 points, so the total exceeds this bound as soon
  // as one move places a larger shape or clears a line.
  EXPECT_GT(f.score()->Score, moves * 10);
  std::vector<game::ShapeInfo*> shapes;
  for (size_t i = 0; i < 3; ++i)
    if (auto* s = f.spawner()->ShapeInContainer(i)) shapes.push_back(s);
  // Asks the fit test again about the shapes left over, so an ending reported while a move was
  // still possible would fail here.
  EXPECT_FALSE(f.gp()->CanExistingBlocksPlaced(shapes));
}

namespace {
// What the score labels hold when each frame is drawn (late update comes just before the
// frame's layout and drawing, after every update, scheduled call and routine step).
struct DrawnLabels : platform::Component {
  std::vector<std::string> score, best;
  void LateUpdate() override {
    if (game::ScoreManager* s = game::ScoreManager::Instance()) {
      if (s->txtScore) score.push_back(s->txtScore->GetText());
      if (s->txtBestScore) best.push_back(s->txtBestScore->GetText());
    }
  }
};
}  // namespace

// A restored score counts up from its first step, drawn frame by frame, in the same form as
// the best score beside it; so does a move's count-up.
TEST(GameScoring, EveryCountUpStepIsDrawnInTheOneNumberFormat) {
  EXPECT_EQ(game::FormatNumber(0), "0");
  EXPECT_EQ(game::FormatNumber(999), "999");
  EXPECT_EQ(game::FormatNumber(1234567), "1,234,567");
  EXPECT_EQ(game::FormatNumber(-1000), "-1,000");
  EXPECT_EQ(game::FormatNumber(INT32_MIN), "-2,147,483,648");
  EXPECT_EQ(game::ParseShownNumber("2,147,483,647", 0), INT32_MAX);

  const std::string doc = "<BoardData><ModeName>CLASSIC</ModeName><BlockData/><ShapeInfo>-1,-1,-1</ShapeInfo><Score>12340</Score>"
                          "<TotalRescueDone>0</TotalRescueDone><TotalFreeRescueDone>0</TotalFreeRescueDone><MovesCount>3</MovesCount></BoardData>";
  DrawnLabels* drawn = nullptr;
  Field f({.settle = false,
           .prefs = [&](platform::PreferenceStore& p) {
             p.SetString("GameProgressCLASSIC", doc);
             p.SetInt("BestScore_CLASSIC", 98765);
           },
           .configure = [&](platform::GameObject* root) { drawn = root->AddComponent<DrawnLabels>(); }});
  f.Frames(10);
  ASSERT_GE(drawn->score.size(), 10u);
  EXPECT_EQ(std::vector<std::string>(drawn->score.begin(), drawn->score.begin() + 10),
            (std::vector<std::string>{"1,234", "2,468", "3,702", "4,936", "6,170", "7,404", "8,638", "9,872", "11,106", "12,340"}));
  EXPECT_EQ(drawn->best.back(), "98,765");

  f.Seconds(1.5f);
  f.SetShapes({0, -1, -1});
  f.FillRow(0, {0});
  drawn->score.clear();
  ASSERT_TRUE(f.Drag(0, 0, 0));  // 10 for each cell of the line, 100 for one line
  auto first = std::find(drawn->score.begin(), drawn->score.end(), "12,360");
  ASSERT_NE(first, drawn->score.end()) << "the first step, 12,340 + 200 / 10: " << ::testing::PrintToString(drawn->score);
  EXPECT_EQ(*(first - 1), "12,340");
  EXPECT_EQ(*(first + 1), "12,380");
  EXPECT_EQ(drawn->score.back(), "12,540");
}
