// The first minute of a fresh installation in the real scene: the tutorial's two lessons and
// its hand-over to a classic game, the mode pop-ups, the hand demonstration and the hints
// pop-up, with the countdown and the rating prompt around them.
#include "unit/ui/UiFixture.h"

#include "app/PlayFieldAutomation.h"
#include "core/Block.h"
#include "core/BlockShapeSpawner.h"
#include "core/GamePlay.h"
#include "ui/HelpClassic.h"
#include "core/Ports.h"
#include "core/ShapeInfo.h"
#include "core/Timer.h"
#include "ui/Alert.h"
#include "ui/MainScreen.h"

namespace uitest {
namespace {

using game::GameMode;

// Counts the rating prompt's openings.
struct FakeRate : platform::Component, game::IRatePrompt {
  int shown = 0;
  void ShowRateScreen() override { ++shown; }
};

// The ads of the shipped scene, which this fixture leaves out: none is ever on screen.
struct NoAds : platform::Component, game::IAds {
  // The rewarded ad drops its callback, so whatever a caller hangs on the reward does not happen
  // in these tests.
  void ShowRewarded(std::function<void()>) override {}
  void ShowInterstitial(std::function<void()> after) override {
    // The continuation runs inside the call, as if the ad had closed at once; a flow that goes on
    // from it would stall if it were dropped.
    if (after) after();
  }
  void OnGameEnded() override {}
  void StartLevelAdCoroutine() override {}
  void StopLevelAdCoroutine() override {}
};

// Runs the real play field as a fresh installation sees it. A test calls Start(), with a callback
// that plants preferences when it needs a later launch, then moves time on by hand and reads the
// scene through the helpers below. The helpers look objects up anew at each call, because play
// fields and pop-ups come and go within one test.
class FirstLaunchTest : public UiTest {
 protected:
  // Both flags are set in the constructor, so they stand before the test body calls Start().
  FirstLaunchTest() {
    realPlayField = true;
    firstLaunch = true;
  }
  // Null while no play field exists, as on the main menu, and a different object after a mode
  // change; don't keep the result across one.
  game::GamePlay* Field() { return game::GamePlay::Instance(); }
  GameObject* Tutorial() { return Scene().FindObject("TutorialGamePlay", false); }
  // For a bar, `row` and `column` name the cell its top or left end lands on: the bar of 5 dropped
  // at row 1 covers rows 1 to 5. An answer without a "placed" entry counts as refused. The frame
  // afterwards lets the game react before the caller looks.
  bool Drag(int container, int row, int column) {
    const bool placed = app::DragShape(*engine, container, row, column).value("placed", false);
    Frames(1);
    return placed;
  }
  std::vector<int> Offered() {
    std::vector<int> ids;
    for (size_t i = 0; i < 3; ++i) {
      game::ShapeInfo* s = game::BlockShapeSpawner::Instance()->ShapeInContainer(i);
      // An empty container gives -1, since 0 is a real shape ID.
      ids.push_back(s ? s->ShapeID : -1);
    }
    return ids;
  }
  // The open cells, and whether exactly `line` (column or row 2) is open with its start cell.
  bool OnlyLineOpen(bool column) {
    game::GamePlay* gp = Field();
    for (game::Block* b : gp->blockGrid) {
      const bool inLine = (column ? b->columnID : b->rowID) == 2;
      if (b->isAvailable != inLine) return false;
      const bool start = column ? (b->rowID == 0 && b->columnID == 2) : (b->rowID == 2 && b->columnID == 0);
      // The filled state is compared on every cell, so a leftover block anywhere, or a missing
      // start cell, fails the check as surely as a wrongly opened cell does.
      if (b->isFilled != start) return false;
    }
    return true;
  }
  std::string TutorText() { return Field()->tutorText->GetText(); }
  bool ScreenUp(const std::string& name) {
    GameObject* o = Scene().FindObject(name, true);
    // An object already being destroyed can still be found, so it counts as gone here.
    return o && !o->IsDestroying();
  }
  // A key that was never written reads as 0, the same as "not seen yet".
  int Pref(const std::string& key) { return Prefs().GetInt(key, 0); }
  // Into a game of `button`'s mode from the menu.
  void Play(const char* button) {
    // The splash covers the menu for 3.5 s and then fades in fifteen steps; 4.2 s outlasts both,
    // so the click lands on the bare menu. The 0.8 s afterwards covers the 0.1 s delay before a
    // play field of another mode appears, and the menu's closing.
    Seconds(4.2);
    Click(button, Stack().mainMenu.Get());
    Seconds(0.8);
  }
};

TEST_F(FirstLaunchTest, TheFirstLaunchStartsTheTutorialMarkedAtOnceALaterOneShowsTheModes) {
  Start();
  Frames(1);
  EXPECT_EQ(Pref("IsTutorCompleted"), 1) << "marked before the lessons, so a quit never brings them back";
  EXPECT_EQ(game::CurrentMode(), GameMode::TUTORIAL);
  ASSERT_NE(Tutorial(), nullptr);
  EXPECT_NE(Tutorial()->FindInChildren("txt-tutor"), nullptr);
  EXPECT_NE(Tutorial()->FindInChildren("tutor-highlight"), nullptr);

  // The same check with the flag already set: this start counts as a later launch and must leave
  // the mode at classic.
  Start([](Engine& e) { e.GetServices().prefs->SetInt("IsTutorCompleted", 1); });
  Seconds(4.2);
  EXPECT_EQ(Tutorial(), nullptr);
  EXPECT_EQ(game::CurrentMode(), GameMode::CLASSIC);
  EXPECT_TRUE(Shown(&game::StackManager::mainMenu));
}

TEST_F(FirstLaunchTest, TwoLessonsThenTheClassicGameFadesInAndTheTutorialIsGone) {
  Start();
  Scene().FindObject("Controllers", false)->AddComponent<NoAds>();  // so that every lookup below is answered
  Seconds(4.5);
  game::GamePlay* gp = Field();
  ASSERT_NE(gp, nullptr);
  EXPECT_EQ(gp->tutorStep, 1);
  EXPECT_TRUE(OnlyLineOpen(true)) << "lesson 1: column 2 open, its top cell pre-filled";
  EXPECT_EQ(TutorText(), game::LocalizedTextOf("txt-placeblock"));
  EXPECT_EQ(Offered(), (std::vector<int>{13, 11, 2}));
  // Column 3 is closed in this lesson. The refused bar must stay in container 0, because the next
  // drag places that same bar.
  EXPECT_FALSE(Drag(0, 1, 3)) << "a bar touching closed cells is refused";

  ASSERT_TRUE(Drag(0, 1, 2));
  Seconds(1.1);
  EXPECT_EQ(TutorText(), game::LocalizedTextOf("txt-completeline"));
  // The column has ten cells: row 0 is pre-filled, the bar of 5 took rows 1 to 5, and this drop
  // must cover exactly rows 6 to 9. It is the bar of 4, and it is again taken from container 0,
  // although it was offered second.
  ASSERT_TRUE(Drag(0, 6, 2));  // the column is full: it clears
  Seconds(1.3);
  EXPECT_EQ(gp->tutorHighlight->gameObject()->localRotation, 0.f) << "lesson 2 not yet";
  Seconds(0.4);  // about 1.5 s after the clear
  // One highlight serves both lessons: upright for the column, turned by 90 degrees for the row.
  // The checks at 1.3 s and 1.7 s bracket the moment of the change.
  EXPECT_EQ(gp->tutorHighlight->gameObject()->localRotation, 90.f);
  EXPECT_TRUE(OnlyLineOpen(false)) << "lesson 2: row 2 open, its first cell pre-filled";
  EXPECT_EQ(TutorText(), game::LocalizedTextOf("txt-tryoncemore"));
  Seconds(0.6);
  EXPECT_EQ(Offered(), (std::vector<int>{12, 10, 1})) << "the row's bars replace the column's";

  // The same sum along the row: column 0 is pre-filled, this bar takes columns 1 to 5 and the next
  // one columns 6 to 9.
  ASSERT_TRUE(Drag(0, 2, 1));
  Seconds(0.5);
  ASSERT_TRUE(Drag(0, 2, 6));  // the row clears
  Seconds(0.3);
  gp->OnBreakLine.Raise();  // more lines during the hand-over change nothing
  Seconds(0.4);
  auto* alert = Stack().alertWindow->GetComponent<game::Alert>();
  EXPECT_TRUE(Shown(&game::StackManager::alertWindow));
  EXPECT_EQ(alert->alertText->GetText(), game::LocalizedTextOf("txt-startfun"));
  // With the 0.3 s and 0.4 s above this makes 3.5 s since the clear, just past the expected end of
  // the hand-over.
  Seconds(2.8);  // about 3.4 s after the clear (its waits end on frame boundaries)
  EXPECT_EQ(game::CurrentMode(), GameMode::CLASSIC);
  GameObject* classic = Stack().gamePlayScreen.Get();
  ASSERT_NE(classic, nullptr);
  auto* group = classic->GetComponent<platform::CanvasGroup>();
  ASSERT_NE(group, nullptr);
  EXPECT_FLOAT_EQ(group->alpha, 1.f);
  EXPECT_EQ(Tutorial(), nullptr);
  EXPECT_FALSE(Shown(&game::StackManager::mainMenu));
  Seconds(0.3);  // the alert's closing fade
  EXPECT_FALSE(Shown(&game::StackManager::alertWindow));
  // The instance must now be the classic field. `gp` still points to the tutorial's field, which
  // is gone, so nothing may read it from here on.
  ASSERT_NE(Field(), nullptr);
  EXPECT_EQ(Field()->gameObject(), classic);
  EXPECT_EQ(Field()->CellAt(2, 0)->isAvailable, true);
  EXPECT_FALSE(Logged("Cannot find instance"));
}

// The bars are used in an order that leaves single gaps. Row 0 is pre-filled, the bar of 2 covers
// rows 2 and 3, and the bar of 5 covers rows 4 to 8, so rows 1 and 9 stay open with only the bar
// of 4 left.
TEST_F(FirstLaunchTest, ALessonLeftWithGapsNoBarFitsOffersShapesThatDo) {
  Start();
  Seconds(4.5);
  // The bar of 2 splits the column: row 1 stays alone, and after the bar of 5 so does row 9.
  ASSERT_TRUE(Drag(2, 2, 2));
  Seconds(0.5);
  ASSERT_TRUE(Drag(0, 4, 2));
  Seconds(1.5);
  EXPECT_EQ(Offered(), (std::vector<int>{0, -1, -1})) << "the bar of 4 fits nowhere open: one block instead";
  ASSERT_TRUE(Drag(0, 1, 2));
  Seconds(1.5);
  // Row 9 needs a second single block, so this drop also proves that a fresh one was offered after
  // the first was used.
  ASSERT_TRUE(Drag(0, 9, 2));
  Seconds(1.7);
  EXPECT_TRUE(OnlyLineOpen(false)) << "the column was completed: lesson 2";
}

// The hand's glide in the tutorial: it ends with the fingertip on an open, empty cell of the
// lesson's column, the ghost of the first shape under it; the lesson's text is the only one.
// In a classic game the glide keeps the layout's place and the caption sits off the board.
TEST_F(FirstLaunchTest, TheTutorialHandEndsOnTheLessonsOpenLineWithTheShapesGhost) {
  Start();
  Seconds(0.2);
  GameObject* help = Tutorial() ? Tutorial()->FindInChildren("Help-Classic") : nullptr;
  ASSERT_NE(help, nullptr);
  auto* demo = help->GetComponent<game::HelpClassic>();
  GameObject* hand = help->FindInChildren("help-hand");
  ASSERT_NE(hand, nullptr);
  // Takes one corner of the hand's rectangle as the fingertip and works it out anew at each call,
  // because the hand moves between frames.
  auto fingertip = [&] {
    platform::Vec2 c[4];
    hand->GetWorldCorners(c);
    return c[2];
  };
  // Wait for the glide's end (the hand rests there for a second).
  bool arrived = false;
  // Waits at most six seconds at 60 frames a second. The hand must also be visible, so a hidden
  // hand parked on the target does not count as arrived.
  for (int i = 0; i < 6 * 60 && !arrived; ++i) {
    Frames(1);
    const platform::Vec2 d = fingertip() - demo->FingertipTarget();
    arrived = hand->ActiveInHierarchy() && std::abs(d.x) < 0.5f && std::abs(d.y) < 0.5f;
  }
  ASSERT_TRUE(arrived);
  game::Block* under = nullptr;
  for (game::Block* b : Field()->blockGrid)
    if (b->gameObject()->WorldRect().Contains(fingertip())) under = b;
  ASSERT_NE(under, nullptr) << "the fingertip is on the board";
  EXPECT_EQ(under->columnID, 2);
  EXPECT_TRUE(under->isAvailable);
  EXPECT_FALSE(under->isFilled);
  GameObject* ghost = help->FindInChildren("help-ghost");
  ASSERT_NE(ghost, nullptr);
  EXPECT_TRUE(ghost->ActiveInHierarchy());
  // The ghost has one child for each block of the shape in the first container, so its size
  // follows the shape on offer.
  const size_t blocks = game::BlockShapeSpawner::Instance()->ShapeInContainer(0)->ShapeBlocks.size();
  EXPECT_EQ(ghost->ChildCount(), blocks);
  EXPECT_NEAR(ghost->Child(0)->GetComponent<platform::Image>()->color.a, game::HelpClassic::kGhostAlpha, 0.01f);
  EXPECT_FALSE(help->FindInChildren("caption")->ActiveSelf()) << "only the lesson's text instructs";

  // A classic game: the layout's place on the board, no ghost, the caption over the hints.
  Start([](Engine& e) { e.GetServices().prefs->SetInt("IsTutorCompleted", 1); });
  Play("btn-classic");
  // `help` is looked up again because the second Start made another scene; `hand`, `demo` and
  // `ghost` belong to the first one and are not used below.
  help = Field()->gameObject()->FindInChildren("Help-Classic");
  ASSERT_NE(help, nullptr);
  Seconds(3.2);
  EXPECT_FALSE(help->FindInChildren("help-ghost")->ActiveSelf());
  EXPECT_EQ(help->FindInChildren("help-hand")->AnchoredPosition(), (platform::Vec2{30, 20}));
  GameObject* caption = help->FindInChildren("caption");
  ASSERT_TRUE(caption->ActiveSelf());
  const platform::Rect board = Field()->gameObject()->FindInChildren("BoardFrame")->WorldRect();
  // World y grows upwards and a rectangle's y is its lower edge, so this compares the caption's
  // bottom with the board's top.
  EXPECT_GE(caption->WorldRect().y, board.y + board.h) << "above the board, never on its bottom row";
}

TEST_F(FirstLaunchTest, TheFirstBlastGameShowsItsPopUpThenTheHandAndAPressEndsBothForGood) {
  Start([](Engine& e) { e.GetServices().prefs->SetInt("IsTutorCompleted", 1); });
  Play("btn-blast");
  ASSERT_TRUE(ScreenUp("Help-Bomb-Mode"));
  // The flag is read while the pop-up is still open, so quitting at this point would not bring it
  // back.
  EXPECT_EQ(Pref("isHelpShown_BLAST"), 1) << "marked when it opens";
  EXPECT_EQ(StackNames().back(), "Help-Bomb-Mode");
  EXPECT_TRUE(Field()->isHelpOnScreen);
  EXPECT_FALSE(ScreenUp("Help-Classic"));

  Click("btn-close", Scene().FindObject("Help-Bomb-Mode", true));
  Seconds(0.5);
  EXPECT_FALSE(ScreenUp("Help-Bomb-Mode"));
  GameObject* hand = Field()->gameObject()->FindInChildren("Help-Classic");
  ASSERT_NE(hand, nullptr) << "the hand follows the pop-up, on the play field";
  EXPECT_EQ(hand->Parent(), Field()->gameObject());
  Seconds(1.1);
  EXPECT_TRUE(hand->FindInChildren("help-hand")->ActiveInHierarchy());

  ASSERT_TRUE(Drag(0, 0, 0));
  Frames(1);
  EXPECT_EQ(Field()->gameObject()->FindInChildren("Help-Classic"), nullptr);
  EXPECT_EQ(Pref("isBasicHelpShown"), 1);
  EXPECT_FALSE(Field()->isHelpOnScreen);
  EXPECT_EQ(StackNames(), std::vector<std::string>{"GamePlay"}) << "the back key reaches the game again";

  Stack().DeactivateGamePlay();  // the next blast game
  Stack().ActivateGamePlay();
  // Longer than the 1.1 s the hand was given after the pop-up closed, so a late help would be
  // caught too.
  Seconds(1.5);
  EXPECT_FALSE(ScreenUp("Help-Bomb-Mode"));
  EXPECT_FALSE(ScreenUp("Help-Classic"));
  EXPECT_FALSE(Field()->isHelpOnScreen);
}

TEST_F(FirstLaunchTest, TheFirstClassicGameShowsTheHandAndNoRatingPrompt) {
  Start([](Engine& e) { e.GetServices().prefs->SetInt("IsTutorCompleted", 1); });
  // The counter goes in before the game starts, since the prompt is offered at a game's start.
  auto* rate = Scene().FindObject("Controllers", false)->AddComponent<FakeRate>();
  Play("btn-classic");
  EXPECT_TRUE(ScreenUp("Help-Classic"));
  EXPECT_EQ(rate->shown, 0);
  ASSERT_TRUE(Drag(0, 0, 0));
  Stack().DeactivateGamePlay();
  Stack().ActivateGamePlay();
  Seconds(0.5);
  EXPECT_FALSE(ScreenUp("Help-Classic"));
  EXPECT_EQ(rate->shown, 1) << "a game without a help offers the prompt at its start";
}

TEST_F(FirstLaunchTest, TheTimedPopUpHoldsTheClockAndItsCloseLetsItRun) {
  Start([](Engine& e) { e.GetServices().prefs->SetInt("IsTutorCompleted", 1); });
  auto* rate = Scene().FindObject("Controllers", false)->AddComponent<FakeRate>();
  Play("btn-timed");
  ASSERT_TRUE(ScreenUp("Help-TimeMode"));
  game::Timer* timer = Field()->timeSlider;
  Seconds(2);
  EXPECT_FALSE(timer->IsRunning());
  // After nearly three seconds on the play field not even a fraction may be missing from the 60
  // seconds.
  EXPECT_FLOAT_EQ(timer->timeRemaining, 60.f);
  Click("btn-got-it", Scene().FindObject("Help-TimeMode", true));
  Seconds(0.5);
  EXPECT_TRUE(timer->IsRunning());
  EXPECT_EQ(rate->shown, 1) << "the prompt waited for the pop-up";
  EXPECT_TRUE(ScreenUp("Help-Classic"));
}

TEST_F(FirstLaunchTest, ATimedGameWithItsPopUpSeenShowsTheHandAndTheClockRuns) {
  Start([](Engine& e) {
    e.GetServices().prefs->SetInt("IsTutorCompleted", 1);
    e.GetServices().prefs->SetInt("isHelpShown_TIMED", 1);
  });
  Play("btn-timed");
  EXPECT_FALSE(ScreenUp("Help-TimeMode"));
  EXPECT_TRUE(ScreenUp("Help-Classic"));
  EXPECT_TRUE(Field()->timeSlider->IsRunning());
  EXPECT_LT(Field()->timeSlider->timeRemaining, 60.f);
}

TEST_F(FirstLaunchTest, TheNinthShapeEverOpensTheHintsHelpOnceAndInTimedItHoldsTheClock) {
  Start([](Engine& e) {
    // The other helps are marked as seen, so the hints pop-up is the only one that can open or
    // hold the clock.
    for (const char* key : {"IsTutorCompleted", "isBasicHelpShown", "isHelpShown_TIMED"})
      e.GetServices().prefs->SetInt(key, 1);
    e.GetServices().prefs->SetInt("countFilledShapes", 8);
  });
  Play("btn-timed");
  game::Timer* timer = Field()->timeSlider;
  ASSERT_TRUE(Drag(0, 0, 0));
  Seconds(0.5);
  ASSERT_TRUE(ScreenUp("Help-Hints"));
  // The ninth shape takes the count from 8 to 9 and opens the help, and the count then stands at
  // 10. The next shape makes it 11, so 9 is not met a second time.
  EXPECT_EQ(Pref("countFilledShapes"), 10);
  EXPECT_FALSE(timer->IsRunning());
  Click("btn-close", Scene().FindObject("Help-Hints", true));
  Seconds(0.5);
  EXPECT_FALSE(ScreenUp("Help-Hints"));
  EXPECT_TRUE(timer->IsRunning());
  // Tries the containers in turn, as one may be empty or hold a shape that does not fit here. The
  // || stops at the first success, so exactly one shape is placed and the count below can be
  // exact.
  ASSERT_TRUE(Drag(0, 5, 5) || Drag(1, 5, 5) || Drag(2, 5, 5));
  Seconds(0.5);
  EXPECT_FALSE(ScreenUp("Help-Hints")) << "only once in the life of the installation";
  EXPECT_EQ(Pref("countFilledShapes"), 11);
}

TEST_F(FirstLaunchTest, AHelpPopUpClosedWithoutAPlayFieldDoesNothingFurther) {
  Start([](Engine& e) { e.GetServices().prefs->SetInt("IsTutorCompleted", 1); });
  Seconds(4.2);
  // The case depends on this: closing a help normally leads on to the hand on the play field, and
  // here there is none to put it on.
  ASSERT_EQ(Field(), nullptr);
  GameObject* popup = Stack().SpawnUIScreen("Help-Hints");
  ASSERT_NE(popup, nullptr);
  Seconds(0.5);
  Click("btn-close", popup);
  Seconds(0.5);
  EXPECT_FALSE(ScreenUp("Help-Hints"));
  EXPECT_FALSE(ScreenUp("Help-Classic"));
  EXPECT_EQ(StackNames(), std::vector<std::string>{"MainScreen"});
}

}  // namespace
}  // namespace uitest
