// A move against everything that can cut into it: shuffles, pause and home, the app going to
// the background, undo. The move's result is settled at the drop; what interrupts it
// completes it; nothing on a hidden field changes or ends until it is shown again.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "PlayFieldFixture.h"
#include "core/GameStateSaver.h"
#include "core/NumberText.h"
#include "ui/HintsPanel.h"
#include "core/Timer.h"
#include "platform/PreferenceStore.h"
#include "platform/ui/Graphic.h"
#include "save/GameProgressManager.h"

using namespace testing_game;
using game::GameMode;

namespace {

game::HintsPanel* Hints(Field& f) { return f.scene().FindObjectOfType<game::HintsPanel>(); }
platform::GameObject* Root(Field& f) { return f.gp()->gameObject(); }
platform::GameObject* Pause(Field& f) { return f.fakes()->GetScreen(game::IScreens::Screen::Pause); }

// Hides the play field the way the pause screen's home button does (the field is only
// deactivated), optionally through the pause screen first.
void PauseAndHome(Field& f, int framesPaused) {
  Pause(f)->SetActive(true);
  f.gp()->Interrupt();  // what the pause screen does as it opens
  f.Frames(framesPaused);
  Pause(f)->SetActive(false);
  Root(f)->SetActive(false);
}

bool ShownEmpty(game::Block* b) { return b->blockImage->color.a == 0.f || b->blockImage->sprite == nullptr; }

// The saved document of the current mode, parsed.
struct Saved {
  pugi::xml_document doc;
  explicit Saved(Field& f) {
    std::string text = f.prefs().GetString(game::GameProgressManager::CurrentKey(), "");
    doc.load_string(text.c_str());
  }
  pugi::xml_node root() const { return doc.document_element(); }
  std::string Row(int r) const {
    int i = 0;
    for (pugi::xml_node n : root().child("BlockData").children("Row"))
      if (i++ == r) return n.text().as_string();
    return "";
  }
  int Int(const char* name) const { return root().child(name).text().as_int(-999); }
  int BombCounter() const { return root().child("PlacedBombs").child("Bomb").attribute("bombCounter").as_int(-999); }
};

const std::string kEmptyRow = "-1,-1,-1,-1,-1,-1,-1,-1,-1,-1";

}  // namespace

// Shuffle pressed while the move's fit check waits, or a second shuffle while the first
// one's check waits: the check sees no shape on offer and must not end the game.
TEST(GameInterruptions, AShuffleWhileAFitCheckWaitsNeverEndsTheGame) {
  for (float delay : {0.15f, 0.25f, 0.35f}) {
    Field f;
    f.SetShapes({0, -1, -1});
    ASSERT_TRUE(f.Drag(0, 4, 4, false));  // the last shape: the check refills all three
    f.Seconds(delay);
    Hints(f)->ShuffleShapes();
    f.Seconds(2.f);
    EXPECT_FALSE(f.fakes()->Logged("alert:0")) << "shuffle " << delay << " s after the drop";
    EXPECT_EQ(f.gp()->isEnding, false);
    int offered = 0;
    for (int id : f.Shapes()) offered += id >= 0;
    EXPECT_EQ(offered, 3);
  }
  Field f;
  Hints(f)->ShuffleShapes();
  f.Seconds(0.6f);
  Hints(f)->ShuffleShapes();
  f.Seconds(2.f);
  EXPECT_FALSE(f.fakes()->Logged("alert:0")) << "a second shuffle 0.6 s after the first";
}

// Pause then Home shortly after a line-clearing drop, or Home before the board check has
// even run: the lines are gone (state and picture), their points counted, the containers
// refilled, on the hidden field and after it comes back.
TEST(GameInterruptions, HomeSoonAfterAClearingDropLeavesTheLinesClearedAndTheShapesRefilled) {
  for (int framesAfterDrop : {0, 3, 8, 14}) {
    Field f;
    f.FillRow(9, {0});
    f.FillColumn(5, {8, 9});
    f.SetShapes({0, -1, -1});
    ASSERT_TRUE(f.Drag(0, 9, 0, false));
    f.Frames(framesAfterDrop);
    PauseAndHome(f, 2);
    f.Seconds(2.f);
    Root(f)->SetActive(true);
    f.Seconds(1.f);
    for (int c = 0; c < 10; ++c) {
      EXPECT_FALSE(f.cell(9, c)->isFilled) << framesAfterDrop << " frames, cell 9," << c;
      EXPECT_TRUE(ShownEmpty(f.cell(9, c))) << framesAfterDrop << " frames, cell 9," << c << " still drawn";
    }
    EXPECT_TRUE(f.cell(5, 5)->isFilled) << "the column was not complete";
    EXPECT_EQ(f.score()->Score, 10 * 10 + 100);
    EXPECT_EQ(f.score()->txtScore->GetText(), game::FormatNumber(200));
    int offered = 0;
    for (int id : f.Shapes()) offered += id >= 0;
    EXPECT_EQ(offered, 3) << framesAfterDrop << " frames: the containers refill";
    EXPECT_FALSE(f.gp()->HasPendingBoardWork());
  }
}

// BLAST: a placement that takes a bomb to zero, then pause and Home at once. The hidden field
// opens nothing; the ending comes when the field is shown again.
TEST(GameInterruptions, ABombEndingWaitsUntilTheHiddenFieldIsShownAgain) {
  Field f({.mode = GameMode::BLAST});
  f.cell(0, 0)->ConvertToBomb(1);
  f.SetShapes({0, -1, -1});
  ASSERT_TRUE(f.Drag(0, 5, 5, false));
  EXPECT_EQ(f.cell(0, 0)->bombCounter, 0) << "the countdown is part of the move's result";
  PauseAndHome(f, 0);
  f.Seconds(5.f);
  EXPECT_FALSE(f.fakes()->Logged("alert:1")) << "the bomb went off on the hidden field";
  EXPECT_FALSE(f.fakes()->Logged("rescue:1"));
  Root(f)->SetActive(true);
  f.Seconds(0.5f);
  EXPECT_EQ(f.fakes()->Count("alert:1"), 1);
  EXPECT_EQ(f.fakes()->Count("rescue:1"), 1);
}

// The fit check's "no more moves" waits while the pause screen is open, then comes once.
TEST(GameInterruptions, TheFitCheckWaitsForThePauseScreenToClose) {
  Field f;
  for (int r = 0; r < 10; ++r) f.FillRow(r, r == 0 ? std::initializer_list<int>{0} : std::initializer_list<int>{});
  f.SetShapes({7, -1, -1});  // a square fits nowhere
  Pause(f)->SetActive(true);
  f.spawner()->FillShapeContainer();
  f.Seconds(2.f);
  EXPECT_FALSE(f.fakes()->Logged("alert:0"));
  Pause(f)->SetActive(false);
  f.Seconds(0.2f);
  EXPECT_EQ(f.fakes()->Count("alert:0"), 1);
}

// The back key during a drag opens the pause screen: the drag ends there (the shape goes
// home, nothing is previewed), and its release places nothing. A drop right before Home
// completes on the hidden field's return.
TEST(GameInterruptions, PausingEndsADragAndADropJustBeforeHomeStillClears) {
  Field f;
  f.FillRow(9, {0});
  f.SetShapes({0, -1, -1});
  const auto* container = f.spawner()->ShapeContainers[0].Get();
  game::ShapeInfo* shape = f.spawner()->ShapeInContainer(0);
  ASSERT_NE(shape, nullptr);
  game::GamePlay* gp = f.gp();
  // Press and drag over (9, 0) by hand, as the pointer would.
  platform::PointerEventData e;
  e.pointerCurrentRaycast = platform::Ref<platform::GameObject>(shape->gameObject());
  gp->OnPointerDown(e);
  ASSERT_TRUE(gp->CanPlaceShape(f.cell(9, 0)));
  gp->HighLightPossibleBreaks();
  ASSERT_FALSE(gp->highlightingBlocks.empty());
  Pause(f)->SetActive(true);
  gp->Interrupt();
  EXPECT_FALSE(gp->currentShape);
  EXPECT_TRUE(gp->highlightingBlocks.empty());
  EXPECT_FALSE(f.cell(9, 1)->isHighlighted);
  gp->OnPointerUp(e);
  f.Seconds(1.f);
  EXPECT_FALSE(f.cell(9, 0)->isFilled) << "the release after the pause placed the shape";
  EXPECT_EQ(shape->gameObject()->Parent(), container);
  EXPECT_FLOAT_EQ(shape->gameObject()->localScale.x, 0.6f);
  Pause(f)->SetActive(false);

  // A drop, then Home within 0.1 s (before its check): on return the row is gone and the
  // containers refill.
  ASSERT_TRUE(f.Drag(0, 9, 0, false));
  f.Frames(3);
  Root(f)->SetActive(false);
  f.Seconds(3.f);
  Root(f)->SetActive(true);
  f.Seconds(1.f);
  for (int c = 0; c < 10; ++c) EXPECT_FALSE(f.cell(9, c)->isFilled) << c;
  int offered = 0;
  for (int id : f.Shapes()) offered += id >= 0;
  EXPECT_EQ(offered, 3);
}

// The app sent to the background at any frame of a clearing move writes the settled board:
// the lines gone, their points in the score, (BLAST) the bombs counted down with the move.
TEST(GameInterruptions, ABackgroundAtAnyFrameOfAMoveSavesTheSettledBoard) {
  for (GameMode mode : {GameMode::CLASSIC, GameMode::BLAST}) {
    for (int frames = 0; frames <= 24; frames += 3) {
      Field f({.mode = mode});
      f.FillRow(9, {0});
      if (mode == GameMode::BLAST) f.cell(0, 0)->ConvertToBomb(5);
      f.SetShapes({0, -1, -1});
      ASSERT_TRUE(f.Drag(0, 9, 0, false));
      f.Frames(frames);
      f.gp()->OnApplicationPause(true);
      game::GameProgressManager::Instance()->OnApplicationPause(true);
      Saved saved(f);
      const std::string what = std::string(game::ModeName(mode)) + " " + std::to_string(frames) + " frames";
      EXPECT_EQ(saved.Row(9), kEmptyRow) << what;
      EXPECT_EQ(saved.Int("Score"), 200) << what;
      EXPECT_EQ(saved.Int("MovesCount"), 1) << what;
      if (mode == GameMode::BLAST) {
        EXPECT_EQ(saved.BombCounter(), 4) << what;
      }
    }
  }
}

// A kill right after the drop (no background, no further frame) finds the move saved.
TEST(GameInterruptions, TheDropItselfSavesTheMovesResult) {
  Field f;
  f.FillRow(9, {0});
  f.SetShapes({0, -1, -1});
  ASSERT_TRUE(f.Drag(0, 9, 0, false));
  Saved saved(f);
  EXPECT_EQ(saved.Row(9), kEmptyRow);
  EXPECT_EQ(saved.Int("Score"), 200);
}

// BLAST: the move's new bomb lands on a cell the move had just cleared (the seed is chosen
// so that it does); undo restores the cleared blocks around it but never under it.
TEST(GameInterruptions, UndoNeverPutsABlockUnderABomb) {
  bool tried = false;
  for (std::uint64_t seed = 1; seed < 80 && !tried; ++seed) {
    Field f({.mode = GameMode::BLAST, .seed = seed});
    f.FillRow(9, {0}, 3);
    f.gp()->MoveCount = 4;  // the fifth placement brings a bomb
    f.SetShapes({0, -1, -1});
    ASSERT_TRUE(f.Drag(0, 9, 0));
    game::Block* bomb = nullptr;
    for (game::Block* b : f.gp()->blockGrid)
      if (b->isBomb) bomb = b;
    ASSERT_NE(bomb, nullptr);
    if (bomb->rowID != 9) continue;  // not on a cleared cell: another seed
    tried = true;
    Hints(f)->Undo();
    f.Seconds(1.f);
    for (game::Block* b : f.gp()->blockGrid)
      EXPECT_FALSE(b->isBomb && b->blockID >= 0) << "cell " << b->rowID << "," << b->columnID << " is a block and a bomb";
    EXPECT_TRUE(bomb->isBomb);
    EXPECT_EQ(bomb->blockImage->sprite, f.gp()->BombSprite);
    EXPECT_FALSE(f.cell(9, 0)->isFilled) << "the dropped cell is empty again";
    for (int c = 1; c < 10; ++c) {
      if (f.cell(9, c) != bomb) {
        EXPECT_EQ(f.cell(9, c)->blockID, 3) << c;
      }
    }
  }
  EXPECT_TRUE(tried) << "no seed put the bomb on the cleared row";
}

// Undo of a move that completed a row and a column through a cell filled before the drop:
// the crossing cell gets back the block it held, not the dropped shape's.
TEST(GameInterruptions, UndoRestoresTheCrossingCellOfARowAndAColumn) {
  Field f;
  f.FillRow(9, {1}, 3);
  f.FillColumn(0, {8}, 3);
  auto before = f.Cells();
  f.SetShapes({6, -1, -1});  // (0,0) (0,1) (1,1): fills (8,0), (8,1), (9,1)
  ASSERT_TRUE(f.Drag(0, 8, 0));
  ASSERT_FALSE(f.cell(9, 0)->isFilled);
  ASSERT_FALSE(f.cell(0, 0)->isFilled);
  Hints(f)->Undo();
  f.Seconds(1.f);
  EXPECT_EQ(f.Cells(), before);
  EXPECT_EQ(f.cell(9, 0)->blockID, 3);
}

// The countdown runs only in play: not under a full-screen ad or its announcement, not under
// the pause screen or any screen that takes the board's touches, not on a hidden field; it
// goes on when they are gone.
TEST(GameInterruptions, TheCountdownHoldsWhileTheGameCannotBePlayed) {
  Field f({.mode = GameMode::TIMED});
  game::Timer* t = f.gp()->timeSlider;
  ASSERT_TRUE(t->IsRunning());
  // A screen drawn after the field, as the shop or the rating prompt is: a dim layer over
  // the whole screen, or a panel that is not the screen's root.
  platform::GameObject* cover = f.scene().CreateObject("Cover");
  cover->Stretch();
  cover->AddComponent<platform::Image>();
  cover->SetActive(false);
  platform::GameObject* holder = f.scene().CreateObject("Holder");
  holder->Stretch();
  platform::GameObject* inner = f.scene().CreateObject("Dim", holder);
  inner->Stretch();
  inner->AddComponent<platform::Image>();
  inner->SetActive(false);
  // A notice over the board that takes no touch (the save notice) leaves the game in play.
  platform::GameObject* notice = f.scene().CreateObject("Notice");
  notice->Stretch();
  notice->AddComponent<platform::Image>()->raycastTarget = false;
  struct Cover {
    const char* what;
    std::function<void(bool)> set;
  } covers[] = {
      {"a full-screen ad", [&](bool on) { f.fakes()->coversPlay = on; }},
      {"the pause screen", [&](bool on) { Pause(f)->SetActive(on); }},
      {"a hidden field", [&](bool on) { Root(f)->SetActive(!on); }},
      {"a screen over the board that takes its touches", [&](bool on) { cover->SetActive(on); }},
      {"a touch-blocking layer inside a screen over the board", [&](bool on) { inner->SetActive(on); }},
  };
  for (const Cover& c : covers) {
    c.set(true);
    const float left = t->timeRemaining;
    f.Seconds(2.f);
    EXPECT_FLOAT_EQ(t->timeRemaining, left) << c.what;
    c.set(false);
    f.Seconds(1.f);
    EXPECT_NEAR(t->timeRemaining, left - 1.f, 0.15f) << c.what;
  }
}
