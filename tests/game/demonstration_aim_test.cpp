// Where the hand demonstration aims, as the play field answers it: the lowest row in which the
// first shape on offer lies on open, empty cells, and the leftmost such cell of that row.
#include <gtest/gtest.h>

#include "PlayFieldFixture.h"
#include "core/PlayField.h"

using namespace testing_game;

TEST(DemonstrationAim, TheLowestRowWithAFitThenItsLeftmostCell) {
  struct Case {
    const char* name;
    std::function<void(Field&)> fill;
    int row, column;  // -1: no fit
  };
  const Case cases[] = {
      {"empty board", [](Field&) {}, 9, 0},
      {"bottom row full but one cell", [](Field& f) { f.FillRow(9, {7}); }, 9, 7},
      {"bottom row full, a closed cell counts as taken",
       [](Field& f) {
         f.FillRow(9, {3});
         f.cell(9, 3)->isAvailable = false;
       },
       8, 0},
      {"a full board", [](Field& f) { for (int r = 0; r < 10; ++r) f.FillRow(r); }, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Field f;
    f.SetShapes({0, 0, 0});
    c.fill(f);
    game::PlayField field = game::PlayField::On(f.gp()->gameObject());
    game::PlayField::LowestFit fit;
    const bool found = field.FindLowestFit(0, fit);
    ASSERT_EQ(found, c.row >= 0);
    if (!found) continue;
    EXPECT_EQ(fit.anchorCell, f.cell(c.row, c.column)->gameObject()->WorldRect());
    ASSERT_EQ(fit.blocks.size(), 1u);
    EXPECT_EQ(fit.blocks[0].row, 0);
    EXPECT_EQ(fit.blocks[0].column, 0);
    EXPECT_NE(fit.blockImage, nullptr);
  }
  // No shape in the container, or no play field: no aim.
  Field f;
  f.SetShapes({-1, 0, 0});
  game::PlayField::LowestFit fit;
  EXPECT_FALSE(game::PlayField::On(f.gp()->gameObject()).FindLowestFit(0, fit));
  EXPECT_FALSE(game::PlayField().FindLowestFit(1, fit));
}
