// Undo of the last placement and the three paid hints.
#include <gtest/gtest.h>

#include "PlayFieldFixture.h"
#include "core/GameStateSaver.h"
#include "ui/HintsPanel.h"
#include "core/Timer.h"
#include "platform/ui/Graphic.h"

using namespace testing_game;
using game::GameMode;

namespace {
game::HintsPanel* Hints(Field& f) { return f.scene().FindObjectOfType<game::HintsPanel>(); }
}  // namespace

// Undo does not return the shape to the container it left. With {8, -1, 7} on offer and shape 8
// dropped, the expected offer afterwards is {7, 8, -1}: the remaining shape moves to the front and
// the returned one follows it.
TEST(GameUndo, RestoresClearedLinesPutsTheShapeBackAndEmptiesItsCells) {
  struct Case {
    const char* what;
    std::function<void(Field&)> prepare;
    int shape, row, column;
  } cases[] = {
      {"a row", [](Field& f) { f.FillRow(2, {3, 4, 5}, 9); }, 8, 2, 3},
      {"a crossing row and column",
       [](Field& f) {
         f.FillRow(6, {6}, 4);
         f.FillColumn(6, {6}, 5);
       },
       0, 6, 6},
  };
  for (const Case& k : cases) {
    Field f;
    k.prepare(f);
    // Taken after the lines are prepared but before the drop, so a match after undo means the
    // cleared cells are filled again and the dropped block's own cells are empty.
    auto before = f.Cells();
    f.SetShapes({k.shape, -1, 7});
    ASSERT_TRUE(f.Drag(0, k.row, k.column)) << k.what;
    const int score = f.score()->Score;
    // More than 100 proves that a line really cleared: the row case scores 10 * 10 + 100 = 200,
    // the crossing 10 * 19 + 300 = 490.
    ASSERT_GT(score, 100);
    Hints(f)->Undo();
    f.Seconds(1.f);
    EXPECT_EQ(f.Cells(), before) << k.what;
    EXPECT_EQ(f.Shapes(), (std::vector<int>{7, k.shape, -1})) << k.what;
    EXPECT_EQ(f.score()->Score, score) << "points stay";
    EXPECT_EQ(f.fakes()->coins, 99);
    for (int c = 0; c < 10; ++c)
      if (before[static_cast<size_t>(k.row)][static_cast<size_t>(c)] >= 0) {
        EXPECT_EQ(f.cell(k.row, c)->originalSprite, f.cell(k.row, c)->blockImage->sprite);
      }
  }
}

TEST(GameUndo, AfterARefillTheShapeReplacesTheFirstContainersAndASecondUndoOnlyCosts) {
  Field f;
  f.SetShapes({0, -1, -1});
  ASSERT_TRUE(f.Drag(0, 9, 9));  // the last shape on offer: three new ones come
  std::vector<int> fresh = f.Shapes();
  for (int id : fresh) ASSERT_GE(id, 0);
  Hints(f)->Undo();
  f.Seconds(1.f);
  // No container is free after the refill, so fresh[0] is lost to the returned shape.
  EXPECT_EQ(f.Shapes(), (std::vector<int>{0, fresh[1], fresh[2]}));
  EXPECT_FALSE(f.cell(9, 9)->isFilled);
  auto cells = f.Cells();
  f.Seconds(0.3f);  // past the input gate
  Hints(f)->Undo();
  f.Seconds(1.f);
  EXPECT_EQ(f.fakes()->coins, 98) << "the second undo costs a coin";
  EXPECT_EQ(f.Cells(), cells);
  EXPECT_EQ(f.Shapes(), (std::vector<int>{0, fresh[1], fresh[2]}));
}

TEST(GameHints, EachHintTakesItsPriceFirstAndTooFewCoinsOpenTheShop) {
  Field f;
  f.fakes()->coins = 9;
  Hints(f)->ClearGameField();
  EXPECT_TRUE(f.fakes()->Logged("open:Shop"));
  EXPECT_EQ(f.gp()->TotalRescueDone, 0);
  f.fakes()->coins = 15;
  auto before = f.Shapes();
  Hints(f)->ShuffleShapes();
  // Checked before any frame runs: the 5 coins go at the press, not when the new shapes arrive.
  EXPECT_EQ(f.fakes()->coins, 10);
  f.Seconds(0.35f);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(f.spawner()->ShapeInContainer(i), nullptr) << "old shapes slid away";
  f.Seconds(0.2f);
  for (int id : f.Shapes()) EXPECT_GE(id, 0) << "refilled 0.4 s after the press";
  (void)before;
}

TEST(GameHints, ClearFieldIsACoinRescueThatUndoReplaysWithTheBand) {
  Field f({.mode = GameMode::TIMED});
  f.gp()->timeSlider->timeRemaining = 20;
  // Column 9 stays open so that no row is full, and column 0 lacks only (9, 0). The single block
  // there scores 10 * 10 + 100 = 200.
  for (int r = 0; r < 9; ++r) f.FillRow(r, {9}, 3);
  f.SetShapes({0, -1, -1});
  auto before = f.Cells();
  ASSERT_TRUE(f.Drag(0, 9, 0));  // completes column 0
  EXPECT_EQ(f.score()->Score, 200);
  Hints(f)->ClearGameField();
  f.Seconds(1.5f);
  EXPECT_EQ(f.gp()->TotalRescueDone, 1);
  EXPECT_EQ(f.score()->Score, 200) << "the band scores nothing";
  EXPECT_FALSE(f.cell(4, 4)->isFilled);
  EXPECT_FALSE(f.cell(0, 3)->isFilled);
  // 20 + 30 = 50; the lower bound of 45 leaves room for the time that runs down meanwhile.
  EXPECT_GT(f.gp()->timeSlider->timeRemaining, 45.f) << "six lines add 30 s";
  f.Seconds(0.3f);
  Hints(f)->Undo();
  f.Seconds(1.f);
  EXPECT_EQ(f.Cells(), before) << "the move's column and the band both come back";
}
