// Endings and rescues, the bombs of BLAST mode and the countdown of TIMED mode.
#include <gtest/gtest.h>

#include "PlayFieldFixture.h"
#include "core/Timer.h"
#include "ui/Timer_Help.h"
#include "save/PrefKeys.h"
#include "platform/ui/Graphic.h"

using namespace testing_game;
using game::GameMode;
using game::GameOverReason;

namespace {
// Builds options for a field whose GamePlay allows the given number of video rescues: 0 means
// none, a negative number no limit, and a positive one is used up by video rescues only.
FieldOptions WithLimit(int limit, GameMode mode = GameMode::CLASSIC) {
  FieldOptions o;
  o.mode = mode;
  // The limit is captured by value because the hook runs after this function has returned.
  o.configure = [limit](platform::GameObject* root) { root->GetComponent<game::GamePlay>()->MaxAllowedVideoWatchRescue = limit; };
  return o;
}
}  // namespace

TEST(GameRescue, VideoLimitDecidesBetweenAnOfferAndTheGameOver) {
  {  // 0: never an offer; the game ends 3.5 s after the alert.
    Field f(WithLimit(0));
    f.gp()->OnUnableToPlaceShape();
    EXPECT_TRUE(f.fakes()->Logged("alert:0"));
    EXPECT_FALSE(f.fakes()->Logged("rescue:0"));
    // The two waits straddle the delay: nothing may open at 3.4 s, and everything must have
    // happened by 3.6 s.
    f.Seconds(3.4f);
    EXPECT_FALSE(f.fakes()->Logged("open:GameOver"));
    f.Seconds(0.2f);
    for (const char* e : {"hide-alert-bg", "close:Alert", "open:GameOver", "ads:game-ended", "score:0/0", "sound:game-over"})
      EXPECT_TRUE(f.fakes()->Logged(e)) << e;
  }
  {  // negative: an offer every time
    Field f(WithLimit(-1));
    for (int i = 0; i < 3; ++i) {
      f.gp()->OnUnableToPlaceShape();
      f.gp()->OnRescueDone(true);
    }
    EXPECT_EQ(f.fakes()->Count("rescue:0"), 3);
  }
  // With a limit of 1, a video rescue raises TotalFreeRescueDone to 1, so the next ending gets no
  // offer and runs into the game over. A coin rescue raises TotalRescueDone instead, so the free
  // count is still 0 and the next ending is offered.
  for (bool video : {true, false}) {  // 1: a video rescue uses it up, a coin rescue does not
    Field f(WithLimit(1));
    f.gp()->OnUnableToPlaceShape();
    f.gp()->OnRescueDone(video);
    f.Seconds(1.f);
    // The second ending is a bomb ending so that its offer logs as "rescue:1" and can't be
    // mistaken for the first one, "rescue:0".
    f.gp()->OnBombCounterOver();
    EXPECT_EQ(f.fakes()->Count("rescue:1"), video ? 0 : 1) << video;
    f.Seconds(3.6f);
    EXPECT_EQ(f.fakes()->Logged("open:GameOver"), video) << video;
    EXPECT_EQ(f.gp()->TotalFreeRescueDone, video ? 1 : 0);
    EXPECT_EQ(f.gp()->TotalRescueDone, video ? 0 : 1);
  }
}

TEST(GameRescue, OutOfMovesClearsTheCentreBandWithoutScore) {
  // The first row and column of the three-wide band: (8 - 3) / 2 rounds down to 2, giving 2 to 4,
  // and (10 - 3) / 2 rounds down to 3, giving 3 to 5.
  struct Case {
    int side;
    int first;
  } cases[] = {{8, 2}, {10, 3}};
  for (const Case& k : cases) {
    FieldOptions o;
    o.configure = [&](platform::GameObject* root) {
      auto* gen = root->GetComponent<game::GameBoardGenerator>();
      gen->TotalRows = gen->TotalColumns = k.side;
    };
    Field f(o);
    for (int r = 0; r < k.side; ++r) f.FillRow(r);
    f.gp()->OnRescueDone(false);
    f.Seconds(1.5f);
    for (int r = 0; r < k.side; ++r)
      for (int c = 0; c < k.side; ++c) {
        // The band is a cross, three whole rows together with three whole columns. On the board of
        // side 8 that leaves 5 x 5 = 25 cells filled, on the board of side 10 it leaves 7 x 7 =
        // 49.
        bool band = (r >= k.first && r < k.first + 3) || (c >= k.first && c < k.first + 3);
        EXPECT_EQ(f.cell(r, c)->isFilled, !band) << k.side << ": " << r << "," << c;
      }
    EXPECT_EQ(f.score()->Score, 0);
    EXPECT_EQ(f.gp()->TotalRescueDone, 1);
  }
}

TEST(GameRescue, BombRescuePushesCountersBackAndTheBandRemovesBombs) {
  Field f({.mode = GameMode::BLAST});
  f.fakes()->reason = GameOverReason::BOMB_COUNTER_ZERO;
  // Pairs of counter before and after the rescue. Counters of 0 and 1 gain three, while 2 and 7
  // drop by one as in a normal move, so a 1 goes to 4 instead of reaching zero.
  const std::pair<int, int> counters[] = {{0, 3}, {1, 4}, {2, 1}, {7, 6}};
  for (int i = 0; i < 4; ++i) f.cell(0, i)->ConvertToBomb(counters[i].first);
  f.gp()->OnRescueDone(true);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(f.cell(0, i)->bombCounter, counters[i].second) << counters[i].first;
  EXPECT_FALSE(f.fakes()->Logged("alert:1")) << "no counter reaches 0 in the rescue";
  // An out-of-moves rescue removes the bombs inside the band only.
  f.fakes()->reason = GameOverReason::OUT_OF_MOVES;
  // Cell (4, 4) lies in the band of rows and columns 3 to 5, and (0, 0) lies outside it. The bomb
  // at (0, 0) must still read 3 afterwards, since this kind of rescue leaves the surviving
  // counters alone.
  f.cell(4, 4)->ConvertToBomb(5);
  f.gp()->OnRescueDone(false);
  f.Seconds(1.5f);
  EXPECT_FALSE(f.cell(4, 4)->isBomb);
  EXPECT_FALSE(f.cell(4, 4)->txtCounter->gameObject()->ActiveSelf());
  EXPECT_TRUE(f.cell(0, 0)->isBomb);
  EXPECT_EQ(f.cell(0, 0)->bombCounter, 3);
}

TEST(GameRescue, TimeRescueAddsThirtySecondsWithinTheMaximumAndResumes) {
  for (auto [max, expected] : {std::pair{60, 30.f}, std::pair{20, 20.f}}) {
    Field f({.mode = GameMode::TIMED});
    game::Timer* t = f.gp()->timeSlider;
    t->MaxTimeCounter = max;
    // Stopped first, so that a running timer afterwards proves the rescue itself resumed it. The
    // time is read with no frame in between, so no tick blurs the sum: 0 + 30 is 30 under a
    // maximum of 60, but is cut to 20 under a maximum of 20.
    t->PauseTimer();
    t->timeRemaining = 0;
    f.fakes()->reason = GameOverReason::TIME_OVER;
    f.gp()->OnRescueDone(false);
    EXPECT_FLOAT_EQ(t->timeRemaining, expected) << max;
    EXPECT_TRUE(t->IsRunning());
  }
}

TEST(GameBombs, ScheduleQuickensWithTheMoveCount) {
  std::vector<int> due;
  for (int m = 1; m <= 56; ++m)
    if (game::GamePlay::BombDueAt(m)) due.push_back(m);
  // The gap between bombs is 5 moves up to move 10, 4 up to 30, 3 up to 48 and 2 from there on.
  EXPECT_EQ(due, (std::vector<int>{5, 10, 14, 18, 22, 26, 30, 33, 36, 39, 42, 45, 48, 50, 52, 54, 56}));
  // A game restored at 47 places its next bombs at 48, 50, 52.
  Field f({.mode = GameMode::BLAST});
  auto bombs = [&] {
    int n = 0;
    for (auto* b : f.gp()->blockGrid) n += b->isBomb;
    return n;
  };
  std::vector<int> counts;
  for (int m = 48; m <= 52; ++m) {
    // The move count is set by hand to stand in for a restored game. Moves 48, 50 and 52 each add
    // a bomb and 49 and 51 add none, hence the running totals 1, 1, 2, 2, 3.
    f.gp()->MoveCount = m;
    f.gp()->UpdateBlockCount();
    counts.push_back(bombs());
  }
  EXPECT_EQ(counts, (std::vector<int>{1, 1, 2, 2, 3}));
}

TEST(GameBombs, FirstBombComesWithTheFifthPlacementAndCountsDown) {
  Field f({.mode = GameMode::BLAST});
  auto bombCells = [&] {
    std::vector<game::Block*> out;
    for (auto* b : f.gp()->blockGrid)
      if (b->isBomb) out.push_back(b);
    return out;
  };
  // The one-cell drops are spread out so that no row or column fills up and clears a bomb away.
  const std::pair<int, int> spots[] = {{0, 0}, {2, 2}, {4, 4}, {6, 6}, {8, 8}, {0, 9}};
  for (int i = 0; i < 6; ++i) {
    f.SetShapes({0, 0, 0});
    ASSERT_TRUE(f.Drag(0, spots[i].first, spots[i].second));
    if (i < 4) {
      EXPECT_TRUE(bombCells().empty()) << i;
    }
    if (i == 4) {
      ASSERT_EQ(bombCells().size(), 1u);
      // A new bomb still shows its full 9 after the placement that brought it; only the sixth
      // placement takes it to 8.
      EXPECT_EQ(bombCells()[0]->bombCounter, 9);
      EXPECT_EQ(bombCells()[0]->txtCounter->GetText(), "9");
      // A bomb cell holds no block, so its block id stays at -1.
      EXPECT_EQ(bombCells()[0]->blockID, -1);
    }
  }
  ASSERT_EQ(bombCells().size(), 1u);
  EXPECT_EQ(bombCells()[0]->bombCounter, 8);
}

TEST(GameBombs, ACompletedLineTakesItsBombAwayBeforeTheCountdown) {
  Field f({.mode = GameMode::BLAST});
  // Columns 0 and 5 stay open: the bomb takes (5, 5) and counts as filled, so the drop on (5, 0)
  // completes the row.
  f.FillRow(5, {0, 5});
  f.cell(5, 5)->ConvertToBomb(9);
  f.cell(0, 0)->ConvertToBomb(9);
  f.SetShapes({0, -1, -1});
  ASSERT_TRUE(f.Drag(0, 5, 0));
  EXPECT_FALSE(f.cell(5, 5)->isBomb);
  EXPECT_FALSE(f.cell(5, 5)->txtCounter->gameObject()->ActiveSelf());
  // The bomb away from the line drops from 9 to 8, which shows that the countdown did run in this
  // move.
  EXPECT_EQ(f.cell(0, 0)->bombCounter, 8);
}

TEST(GameBombs, PreferredRowsHaveAFilledCellAndTwoEmptyOnes) {
  Field f({.mode = GameMode::BLAST});
  f.FillRow(1, {4});      // full but one: not preferred
  f.FillCells({{6, 0}});  // one filled, nine empty: preferred
  for (int r = 0; r < 10; ++r) EXPECT_EQ(f.gp()->CheckRowForBombPlace(r), r == 6) << r;
  // Row 6 is the only preferred row, so the bomb must land there whichever column chance picks.
  f.gp()->PlaceAtRandomPlace();
  int inRow6 = 0;
  for (int c = 0; c < 10; ++c) inRow6 += f.cell(6, c)->isBomb;
  EXPECT_EQ(inRow6, 1);
}

TEST(GameCountdown, TicksClampsAndPausesIdempotently) {
  Field f({.mode = GameMode::TIMED, .settle = false});
  game::Timer* t = f.gp()->timeSlider;
  f.Frames(2);
  ASSERT_TRUE(t->gameObject()->ActiveSelf());
  const float start = t->timeRemaining;
  f.Seconds(1.f);
  // The tolerance allows for the clock moving in steps of 0.1 s, so a reading can be one step off.
  EXPECT_NEAR(start - t->timeRemaining, 1.0f, 0.11f);
  EXPECT_NEAR(t->imageProgress->fillAmount, t->timeRemaining / 60.f, 1e-3);
  // Start, seconds added, result: 50 + 10 just reaches the maximum of 60, and 3 - 5 stops at 0
  // instead of going negative.
  const std::tuple<float, int, float> adds[] = {{50, 10, 60}, {50, 5, 55}, {3, -5, 0}};
  for (auto [from, add, to] : adds) {
    t->timeRemaining = from;
    t->AddSeconds(add);
    EXPECT_FLOAT_EQ(t->timeRemaining, to);
  }
  t->timeRemaining = 40;
  t->PauseTimer();
  t->PauseTimer();
  f.Seconds(1.f);
  EXPECT_FLOAT_EQ(t->timeRemaining, 40.f);
  t->ResumeTimer();
  t->ResumeTimer();
  f.Seconds(1.f);
  // Two tickers running at once would take off 2 s and leave about 38, well outside the tolerance.
  EXPECT_NEAR(t->timeRemaining, 39.f, 0.15f) << "a second resume must not double the rate";
  // A restored 37 shows 36.9 after the first tick.
  t->SetTime(37);
  t->PauseTimer();
  t->ResumeTimer();
  f.Seconds(0.1f);
  EXPECT_NEAR(t->imageProgress->fillAmount, 36.9f / 60.f, 1e-3);
}

// Every cleared line tops the countdown up by 5 s, never beyond its maximum: one row, a row
// and a column crossing at the drop, and two lines that would overshoot.
TEST(GameCountdown, EachClearedLineAddsFiveSecondsUpToTheMaximum) {
  struct Case {
    float from;
    bool row, column;
    float to;
  } cases[] = {{40, true, false, 45}, {20, true, true, 30}, {50, true, true, 60}, {58, false, true, 60}};
  // Row 9 and column 0 are both left open at (9, 0) alone, so the single drop there completes
  // whichever were filled. From 20, two lines give 20 + 10 = 30; from 58, one line would give 63
  // and is held at 60.
  for (const Case& c : cases) {
    Field f({.mode = GameMode::TIMED});
    game::Timer* t = f.gp()->timeSlider;
    t->PauseTimer();  // only the bonus moves the time
    t->timeRemaining = c.from;
    if (c.row) f.FillRow(9, {0});
    if (c.column) f.FillColumn(0, {9});
    f.SetShapes({0, 0, 0});
    ASSERT_TRUE(f.Drag(0, 9, 0));
    EXPECT_FLOAT_EQ(t->timeRemaining, c.to) << "from " << c.from << (c.row ? " row" : "") << (c.column ? " column" : "");
  }
}

TEST(GameCountdown, TimeUpEndsTheGameOnlyForThePlayFieldTimer) {
  Field f({.mode = GameMode::TIMED});
  game::Timer* t = f.gp()->timeSlider;
  t->timeRemaining = 0.05f;
  f.Seconds(0.2f);
  EXPECT_TRUE(f.fakes()->Logged("alert:2"));
  t->PauseTimer();  // as the alert does
  // The help screen's bar keeps falling without ending anything.
  ErrorLog errors;
  auto* help = f.scene().CreateObject("HelpBar")->AddComponent<game::Timer_Help>();
  help->timeRemaining = 0.05f;
  help->ResumeTimer();
  EXPECT_TRUE(errors.Contains("Resuming Time Slider."));
  // Counted once the play field's timer is paused, so any further alert could only come from the
  // help bar.
  const int alerts = f.fakes()->Count("alert:2");
  f.Seconds(0.5f);
  EXPECT_LT(help->timeRemaining, 0.f);
  EXPECT_EQ(f.fakes()->Count("alert:2"), alerts);
}

TEST(GameCountdown, TheHintsHelpAfterTheNinthShapeHoldsTheCountdownOnlyWhileItShows) {
  for (bool helpShows : {true, false}) {
    // The stored count starts at 8, so this one drop is the ninth shape.
    Field f({.mode = GameMode::TIMED,
             .prefs = [](platform::PreferenceStore& p) { p.SetInt(save::keys::CountFilledShapes.name, 8); }});
    // The object the fake hands back as the spawned help. Without it the spawn is still logged,
    // but no help is on screen to hold the clock.
    if (helpShows) f.fakes()->spawned = f.scene().CreateObject("Help-Hints");
    f.SetShapes({0, 0, 0});
    ASSERT_TRUE(f.Drag(0, 0, 0));
    EXPECT_TRUE(f.fakes()->Logged("spawn:Help-Hints"));
    EXPECT_EQ(f.prefs().GetInt(save::keys::CountFilledShapes.name, 0), 10) << "9 is passed once";
    const float held = f.gp()->timeSlider->timeRemaining;
    f.Seconds(1.f);
    if (helpShows)
      EXPECT_FLOAT_EQ(f.gp()->timeSlider->timeRemaining, held);
    else
      EXPECT_NEAR(f.gp()->timeSlider->timeRemaining, held - 1.f, 0.15f) << "no help on screen: the clock runs";
  }
}

// A bomb that reaches zero while an out-of-moves ending runs goes off after that rescue,
// unless the rescue's band took it away; it never counts below zero.
TEST(GameBombs, ABombAtZeroGoesOffAfterAnOutOfMovesRescueUnlessTheBandTakesIt) {
  // On the board of side 10 the rescue band covers (4, 4) but not (0, 0), so only the bomb in the
  // corner survives to go off.
  struct Case {
    int row, column;
    bool goesOff;
  } cases[] = {{0, 0, true}, {4, 4, false}};
  for (const Case& k : cases) {
    Field f(WithLimit(-1, GameMode::BLAST));
    f.cell(k.row, k.column)->ConvertToBomb(1);
    // The out-of-moves ending must start before the bomb reaches zero; the bomb's own ending then
    // has to wait for the rescue.
    f.gp()->OnUnableToPlaceShape();
    EXPECT_TRUE(f.fakes()->Logged("rescue:0"));
    EXPECT_TRUE(f.cell(k.row, k.column)->DecreaseCounter()) << "reaches zero under the running ending";
    f.Seconds(1.f);
    EXPECT_FALSE(f.fakes()->Logged("alert:1")) << "one ending at a time";
    f.gp()->OnRescueDone(true);
    f.Seconds(1.5f);
    EXPECT_EQ(f.fakes()->Logged("alert:1"), k.goesOff) << k.row;
    EXPECT_EQ(f.fakes()->Logged("rescue:1"), k.goesOff) << k.row;
    if (k.goesOff) {
      EXPECT_EQ(f.cell(k.row, k.column)->bombCounter, 0);
      f.cell(k.row, k.column)->DecreaseCounter();
      EXPECT_EQ(f.cell(k.row, k.column)->bombCounter, 0) << "never below zero";
      // The bomb rescue that follows pushes it back.
      f.gp()->OnRescueDone(true);
      f.Seconds(1.f);
      EXPECT_EQ(f.cell(k.row, k.column)->bombCounter, 3);
      // Still one alert: pushing the counter from 0 back to 3 must not set the same bomb off
      // again.
      EXPECT_EQ(f.fakes()->Count("alert:1"), 1);
    } else {
      EXPECT_FALSE(f.cell(k.row, k.column)->isBomb);
    }
  }
}
