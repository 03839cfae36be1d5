// Board generation, the shape catalogues and spawner (bag, packing, turning), and the drag:
// landing cells, the completion preview and the return of a shape that does not fit.
#include <gtest/gtest.h>

#include "PlayFieldFixture.h"
#include "app/PlayFieldAutomation.h"
#include "core/ShapeBlockList.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "platform/ui/Graphic.h"
#include "ui/BoardAutoScaler.h"

using namespace testing_game;
using game::GameMode;

TEST(GameBoard, NewGameBuildsEmptyNamedCellsInRowMajorOrder) {
  Field f;
  auto* gp = f.gp();
  // The default board is 10 by 10 and stored row by row, so index 37 is row 3, column 7.
  ASSERT_EQ(gp->blockGrid.size(), 100u);
  EXPECT_EQ(gp->blockGrid[0]->gameObject()->Name(), "Block-0-0");
  EXPECT_EQ(gp->blockGrid[37]->gameObject()->Name(), "Block-3-7");
  for (game::Block* b : gp->blockGrid) {
    EXPECT_EQ(b->blockID, -1);
    EXPECT_FALSE(b->isFilled);
    EXPECT_FLOAT_EQ(b->blockImage->color.a, 0.f);
  }
  // The grid layout places cell r, c at column c of row r.
  platform::Rect a = f.cell(0, 0)->gameObject()->WorldRect(), b = f.cell(3, 7)->gameObject()->WorldRect();
  // World y grows upwards while row numbers grow downwards, which is why the y difference is taken
  // the other way round from x.
  EXPECT_NEAR(b.x - a.x, 7 * a.w, 0.5f);
  EXPECT_NEAR(a.y - b.y, 3 * a.h, 0.5f);
}

TEST(GameBoard, CellPicturesFollowTheirState) {
  Field f;
  game::Block* c = f.cell(2, 2);
  c->ConvertToFilledBlock(7);
  EXPECT_TRUE(c->isFilled);
  EXPECT_EQ(c->blockID, 7);
  ASSERT_NE(c->originalSprite, nullptr);
  c->ConvertToFilledBlock(-1);  // no change
  EXPECT_EQ(c->blockID, 7);
  // A preview makes even a filled cell half transparent. Ending it must restore both the sprite
  // and the full opacity, or the block would look faded after a drag has passed over it.
  c->SetHighlightImage(nullptr);
  EXPECT_FLOAT_EQ(c->blockImage->color.a, 0.5f);
  c->StopHighlighting();
  EXPECT_EQ(c->blockImage->sprite, c->originalSprite);
  EXPECT_FLOAT_EQ(c->blockImage->color.a, 1.f);
  // An empty cell borrows the dragged shape's picture during the preview and has to give it back:
  // no sprite and alpha 0 again, so that it doesn't look filled.
  game::Block* e = f.cell(5, 5);
  e->SetHighlightImage(c->originalSprite);
  e->StopHighlighting();
  EXPECT_EQ(e->blockImage->sprite, nullptr);
  EXPECT_FLOAT_EQ(e->blockImage->color.a, 0.f);
}

TEST(GameCatalogues, StandardListMatchesTheTableAndExtendedAddsFigures) {
  platform::Resources res;
  auto standard = game::ShapeBlockList::Load(res, "shapes/standard.xml");
  auto extended = game::ShapeBlockList::Load(res, "shapes/extended.xml");
  ASSERT_TRUE(standard && extended);
  ASSERT_EQ(standard->ShapeBlocks.size(), 19u);
  EXPECT_GE(extended->ShapeBlocks.size(), 29u);
  // Each case holds the blocks as (row, column) pairs, the tag shared by all its blocks, and the
  // weight. The blocks are compared in catalogue order, not as a set.
  struct Case {
    int id;
    std::vector<std::pair<int, int>> blocks;
    const char* tag;
    int weight;
  } cases[] = {
      {0, {{0, 0}}, "1", 2},
      {5, {{0, 1}, {1, 0}, {1, 1}}, "3", 2},
      {7, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}, "4", 3},
      {13, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}, "7", 1},
      {16, {{0, 2}, {1, 2}, {2, 0}, {2, 1}, {2, 2}}, "8", 1},
  };
  for (const Case& k : cases) {
    const game::ShapeBlockSpawn* e = standard->Find(k.id);
    ASSERT_NE(e, nullptr) << k.id;
    std::vector<std::pair<int, int>> got;
    for (auto& b : e->shapeBlock.blocks) {
      got.emplace_back(b.row, b.column);
      EXPECT_EQ(b.tag, k.tag) << k.id;
    }
    EXPECT_EQ(got, k.blocks) << k.id;
    EXPECT_EQ(e->spawnProbability, k.weight) << k.id;
  }
  // The extended list must keep every standard id, whatever it adds.
  for (const auto& e : standard->ShapeBlocks) EXPECT_NE(extended->Find(e.BlockID), nullptr);
}

// Catalogue entries beyond what any board holds are skipped with an error line: a block row
// or column past the largest board (whose extent would overflow), a negative id (-1 means
// "empty" wherever ids are stored), a weight that would blow up the pool.
TEST(GameSpawner, CatalogueEntriesOutsideTheBoundsAreSkipped) {
  // Has to exist before the list is parsed, since it collects only what is logged during its
  // lifetime.
  ErrorLog errors;
  auto list = game::ShapeBlockList::FromXml(
      R"(<ShapeBlockList>
           <Shape id="1"><Block row="2147483647" column="0"/></Shape>
           <Shape id="2"><Block row="0" column="20"/></Shape>
           <Shape id="-1"><Block row="0" column="0"/></Shape>
           <Shape id="4" weight="2147483647"><Block row="0" column="0"/></Shape>
           <Shape id="5" weight="-3"><Block row="0" column="0"/></Shape>
           <Shape id="6" weight="100"><Block row="19" column="19"/></Shape>
         </ShapeBlockList>)",
      "test");
  ASSERT_NE(list, nullptr);
  // Only id 6 survives. It sits on the accepted side of the limits, with weight 100 and a block at
  // row 19, which gives an extent of 19 + 1 = 20 rows. The other five entries cost one error line
  // each.
  ASSERT_EQ(list->ShapeBlocks.size(), 1u);
  EXPECT_EQ(list->ShapeBlocks[0].BlockID, 6);
  EXPECT_EQ(list->ShapeBlocks[0].shapeBlock.Rows(), 20);
  EXPECT_EQ(errors.Lines().size(), 5u);
}

TEST(GameSpawner, PoolIsABagAndTutorialKeepsCatalogueOrder) {
  auto list = game::ShapeBlockList::FromXml(
      R"(<ShapeBlockList><Shape id="3" weight="2"><Block row="0" column="0"/></Shape>
         <Shape id="8" weight="1"><Block row="0" column="0"/></Shape>
         <Shape id="9" weight="0"><Block row="0" column="0"/></Shape></ShapeBlockList>)",
      "test");
  for (GameMode mode : {GameMode::CLASSIC, GameMode::TUTORIAL}) {
    Field f({.mode = mode});
    auto* sp = f.spawner();
    // The field has already started with its own catalogue, so the list is swapped first and the
    // pool is then rebuilt from it. With a pool count of 1, the weights 2, 1 and 0 give 2 + 1 + 0
    // = 3 entries.
    sp->ActiveShapeBlockModule = list;
    sp->shapeBlockPoolCount = 1;
    sp->createShapeBlockProbabilityList();
    EXPECT_EQ(sp->shapeBlockProbabilityPool.size(), 3u);
    platform::GameObject* c = sp->ShapeContainers[0].Get();
    std::vector<int> drawn;
    for (int i = 0; i < 6; ++i) {
      sp->AddRandomShapeToContainer(c);
      // The newest shape is the container's last child; earlier draws may still be in there.
      drawn.push_back(c->Child(c->ChildCount() - 1)->GetComponent<game::ShapeInfo>()->ShapeID);
      // Three draws use up the three entries, and the pool stays empty until the next draw needs
      // it.
      if (i == 2) {
        EXPECT_TRUE(sp->shapeBlockProbabilityPool.empty()) << "the fourth draw starts a new bag";
      }
    }
    if (mode == GameMode::TUTORIAL) {
      EXPECT_EQ(drawn, (std::vector<int>{3, 3, 8, 3, 3, 8}));
    } else {
      // The order inside a bag is random, but draws 0 to 2 and draws 3 to 5 must each hold shape 3
      // twice and shape 8 once. Drawing independently by weight would not guarantee that.
      for (int bag = 0; bag < 2; ++bag) {
        EXPECT_EQ(std::count(drawn.begin() + bag * 3, drawn.begin() + bag * 3 + 3, 3), 2);
        EXPECT_EQ(std::count(drawn.begin() + bag * 3, drawn.begin() + bag * 3 + 3, 8), 1);
      }
    }
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), 9), 0) << "weight 0 is never drawn";
  }
}

TEST(GameSpawner, PacksTowardsTheFirstContainerAndRefillsByMode) {
  {
    Field f;
    f.SetShapes({0, 0, 0});
    // Taking the shape from container 0 moves the other two forward, which leaves the last
    // container empty. That is why the following drags can start from container 0 as well.
    ASSERT_TRUE(f.Drag(0, 0, 0));
    EXPECT_EQ(f.Shapes(), (std::vector<int>{0, 0, -1})) << "outside BLAST no top-up";
    ASSERT_TRUE(f.Drag(0, 0, 5));
    ASSERT_TRUE(f.Drag(0, 9, 9));
    for (int id : f.Shapes()) EXPECT_GE(id, 0) << "the emptied row is refilled";
  }
  {
    Field f({.mode = GameMode::BLAST});
    // Three different ids make the shift visible: 1 and 2 move to containers 0 and 1, and the new
    // shape appears in container 2.
    f.SetShapes({0, 1, 2});
    ASSERT_TRUE(f.Drag(0, 0, 0));
    std::vector<int> s = f.Shapes();
    EXPECT_EQ(s[0], 1);
    EXPECT_EQ(s[1], 2);
    EXPECT_GE(s[2], 0) << "BLAST refills the emptied (last) container at once";
  }
}

TEST(GameSpawner, RotationTableFormsTheCyclesOfEachFigure) {
  // No engine or scene is needed here, as the rotation table is filled once the spawner is
  // constructed.
  game::BlockShapeSpawner sp;
  std::map<int, int>& r = sp.rotateDict;
  EXPECT_EQ(r.at(3), 4);
  for (int id = 0; id <= 18; ++id) {
    int x = id;
    // Follows the table four times, which returns to the start for cycles of length 1, 2 or 4 but
    // not 3. For example 14 goes to 15, 17, 16 and back to 14.
    for (int i = 0; i < 4; ++i) x = r.at(x);
    EXPECT_EQ(x, id) << "four turns give the figure back";
  }
  for (int fixed : {0, 7, 18}) EXPECT_EQ(r.at(fixed), fixed);
  EXPECT_EQ((std::vector<int>{r.at(14), r.at(15), r.at(17), r.at(16)}), (std::vector<int>{15, 17, 16, 14}));
}

TEST(GameDrag, RotateModeTurnsOnTapAndReturnsUnturnedFromADragOffTheBoard) {
  Field f({.mode = GameMode::ROTATE});
  f.SetShapes({3, -1, -1});
  nlohmann::json a = app::TapShape(f.engine(), 0);
  f.Frames(2);
  // The answer names the shape that was tapped, 3, while the container afterwards holds its turned
  // form, 4.
  EXPECT_EQ(a["shape"], 3);
  EXPECT_EQ(f.Shapes()[0], 4);
  // A drag that ends over nowhere (a bar of 3 over the last column) brings it back as it was.
  f.SetShapes({8, -1, -1});
  // With its first block at column 9 the bar would also need columns 10 and 11. The id must still
  // be 8 afterwards, so a press that becomes a drag does not count as a turn.
  EXPECT_FALSE(f.Drag(0, 4, 9));
  EXPECT_EQ(f.Shapes()[0], 8);
  game::ShapeInfo* s = f.spawner()->ShapeInContainer(0);
  // 0.6 is the scale of a shape at rest in its container, and x = 0 is the container's middle.
  EXPECT_NEAR(s->gameObject()->localScale.x, 0.6f, 1e-3);
  EXPECT_NEAR(s->gameObject()->LocalPosition().x, 0.f, 0.5f);
}

TEST(GameDrag, TapOutsideRotateModeEnlargesThenShrinksBack) {
  Field f;
  f.SetShapes({8, -1, -1});
  app::TapShape(f.engine(), 0);
  game::ShapeInfo* s = f.spawner()->ShapeInContainer(0);
  EXPECT_EQ(s->ShapeID, 8);
  // Checked straight after the tap, while the shape is still larger than at rest; the 36 frames
  // that follow let it shrink again.
  EXPECT_GT(s->gameObject()->localScale.x, 0.6f);
  f.Seconds(0.6f);
  EXPECT_NEAR(s->gameObject()->localScale.x, 0.6f, 1e-3);
}

TEST(GameDrag, LandingCellsKeepTheirOffsetFromTheFirstBlock) {
  Field f;
  f.SetShapes({5, -1, -1});  // (0,1) (1,0) (1,1): the first block has column offset 1
  // The drag aims the first block, (0,1), at cell (4,4). Block (1,0) therefore lands one row down
  // and one column left, at (5,3), and block (1,1) at (5,4).
  ASSERT_TRUE(f.Drag(0, 4, 4, false));
  f.Frames(1);
  auto cells = f.Cells();
  EXPECT_EQ(cells[4][4], 5);
  EXPECT_EQ(cells[5][3], 5);
  EXPECT_EQ(cells[5][4], 5);
  int filled = 0;
  for (auto& row : cells)
    for (int v : row) filled += v >= 0;
  // Counting the whole board shows that no further cell was filled by mistake.
  EXPECT_EQ(filled, 3);
}

// The cell under a dragged shape is the one it is over after the board's cells were laid out
// anew (a much smaller board, the cells spaced apart; the board moved about another pivot;
// one cell turned and shrunk): what a drag over the old layout
// worked out counts for nothing.
TEST(GameDrag, LandsOnTheCellUnderItAfterTheCellsMoved) {
  Field f;
  f.SetShapes({0, 0, 0});
  ASSERT_TRUE(f.Drag(0, 9, 9));  // a look over every cell
  auto* board = f.cell(0, 0)->gameObject()->Parent()->GetComponent<game::BoardAutoScaler>();
  ASSERT_NE(board, nullptr);
  board->maxSize = 250;
  board->spacing = 6;
  board->ChangeSize();
  f.Frames(2);
  ASSERT_TRUE(f.Drag(0, 9, 8));
  board->gameObject()->SetPivot({0.2f, 0.3f});  // the cells keep their places on the board
  f.cell(5, 5)->gameObject()->localScale = {0.5f, 0.5f};
  f.cell(5, 5)->gameObject()->localRotation = 45;
  f.SetShapes({0, 0, 0});
  EXPECT_TRUE(f.Drag(0, 0, 0));
  EXPECT_TRUE(f.Drag(0, 5, 5));
  auto cells = f.Cells();
  EXPECT_GE(cells[0][0], 0);
  EXPECT_GE(cells[5][5], 0);
}

TEST(GameBoard, TheCellsShowTheOneBoardThePlayFieldOwns) {
  Field f;
  game::GamePlay* gp = f.gp();
  const game::Board& board = gp->BoardNow();
  ASSERT_EQ(board.Size(), 100);
  // A cell's state is its board cell: what either side writes, the other reads.
  f.cell(6, 6)->isAvailable = false;
  f.cell(0, 5)->ConvertToBomb(4);
  EXPECT_FALSE(board.At(6, 6)->open);
  EXPECT_TRUE(board.At(0, 5)->bomb && board.At(0, 5)->filled);
  EXPECT_EQ(board.At(0, 5)->counter, 4);
  // The drop is placed on the board and its completed row emptied there at once; the cells'
  // pictures follow on the move's timeline.
  f.FillRow(9, {0, 1, 2});
  f.SetShapes({8, -1, -1});  // bar of 3
  ASSERT_TRUE(f.Drag(0, 9, 0, false));
  for (int c = 0; c < 10; ++c) EXPECT_FALSE(board.At(9, c)->filled) << c;
  EXPECT_NE(f.cell(9, 5)->blockImage->sprite, nullptr) << "not shown cleared yet";
  f.Seconds(1.f);
  EXPECT_EQ(f.cell(9, 5)->blockImage->sprite, nullptr);
  // A cell that outlives the controller (the tutorial's hand-over removes it first) still
  // reads a live board.
  game::Block* kept = f.cell(0, 5);
  f.scene().Destroy(gp);
  f.Frames(1);
  EXPECT_TRUE(kept->isBomb);
  EXPECT_EQ(kept->bombCounter, 4);
}

TEST(GameDrag, NoPreviewWhereALandingCellIsFilledUnavailableOrOffTheBoard) {
  Field f;
  f.cell(4, 5)->ConvertToFilledBlock(0);
  f.cell(6, 6)->isAvailable = false;
  // The bar covers three columns from the given one. From (4,3) it reaches the filled cell (4,5),
  // from (6,5) the unavailable (6,6), and from (2,8) it would need column 10. From (2,7) it just
  // fits, on columns 7 to 9.
  struct Case {
    int row, column;
    bool placed;
  } cases[] = {{4, 3, false}, {6, 5, false}, {2, 8, false}, {2, 7, true}};
  for (const Case& k : cases) {
    f.SetShapes({8, -1, -1});  // bar of 3, first block at its left end
    EXPECT_EQ(f.Drag(0, k.row, k.column), k.placed) << k.row << "," << k.column;
  }
}

TEST(GameDrag, PreviewShowsTheLandingCellsAndEveryLineTheyWouldComplete) {
  Field f;
  // The bar will supply exactly the three cells missing from row 3, and its left end also the one
  // missing from column 0, so a single landing completes two lines.
  f.FillRow(3, {0, 1, 2});
  f.FillColumn(0, {3});
  f.SetShapes({8, -1, -1});
  // Hold the bar over (3, 0) without releasing.
  game::ShapeInfo* s = f.spawner()->ShapeInContainer(0);
  platform::Vec2 press = s->gameObject()->WorldPosition();
  auto post = [&](platform::InputEvent::Type t, platform::Vec2 w) {
    // Pointer events count y from the top of the screen and world positions from the bottom, hence
    // the flip. The frame after each post lets that event be handled before the next arrives.
    f.engine().Post({t, {w.x, f.scene().ScreenSize().y - w.y}});
    f.Frames(1);
  };
  post(platform::InputEvent::Type::PointerDown, press);
  platform::Vec2 c[4];
  // Measured after the press, because pressing enlarges the shape and so changes both its height
  // and the first block's offset.
  s->gameObject()->GetWorldCorners(c);
  platform::Vec2 off = s->firstBlock.block->WorldPosition() - s->gameObject()->WorldPosition();
  // Works backwards from the cell to the pointer: subtract the first block's offset from the
  // shape's position, then half the shape's height, as the held shape rides that far above the
  // pointer.
  platform::Vec2 target = f.cell(3, 0)->gameObject()->WorldRect().Center() - off - platform::Vec2{0, (c[1].y - c[0].y) * 0.5f};
  post(platform::InputEvent::Type::PointerMove, press + platform::Vec2{0, 60});
  post(platform::InputEvent::Type::PointerMove, target);
  auto& preview = f.gp()->highlightingBlocks;
  // 10 cells of the row plus 10 of the column, with the shared cell (3,0) counted once, make 19.
  EXPECT_EQ(preview.size(), 19u) << "row 3 and column 0";
  for (game::Block* b : preview) {
    EXPECT_TRUE(b->isHighlighted);
    EXPECT_FLOAT_EQ(b->blockImage->color.a, 0.5f);
    EXPECT_EQ(b->blockImage->sprite, s->blockImage);
  }
  EXPECT_TRUE(f.cell(3, 9)->isHighlighted) << "filled cells of the row show too";
  EXPECT_FALSE(f.cell(4, 1)->isHighlighted);
  // Releasing at the same point must place the shape, which shows that the preview stood where the
  // move lands.
  post(platform::InputEvent::Type::PointerUp, target);
  EXPECT_EQ(f.gp()->MoveCount, 1);
}
