// Looks layered on the rules: the warnings before an ending.
#include <gtest/gtest.h>

#include "PlayFieldFixture.h"
#include "core/Praise.h"
#include "core/Timer.h"
#include "core/WarningPulse.h"
#include "platform/GameObject.h"
#include "platform/ui/Graphic.h"

using namespace testing_game;
using game::GameMode;

TEST(GameFeedback, CountdownWarnsBelowTenSecondsAndBeatsOnlyWhileItRuns) {
  Field f({.mode = GameMode::TIMED});
  game::Timer* t = f.gp()->timeSlider;
  auto* warn = t->gameObject()->GetComponent<game::TimerWarning>();
  ASSERT_NE(warn, nullptr);
  t->timeRemaining = 10.05f;
  f.Frames(2);
  EXPECT_FALSE(warn->IsWarning());
  EXPECT_EQ(warn->fill->sprite, warn->restSprite);
  f.Seconds(0.2f);  // the clock crosses 10 s
  EXPECT_LT(t->timeRemaining, 10.f);
  EXPECT_TRUE(warn->IsWarning());
  EXPECT_EQ(warn->fill->sprite, warn->warnSprite);
  // Held, the bar keeps its warning colour but stands still.
  t->PauseTimer();
  f.Frames(7);
  EXPECT_TRUE(warn->IsWarning());
  EXPECT_EQ(t->gameObject()->localScale, (platform::Vec2{1, 1}));
  // Time added back above 10 s ends the warning.
  t->ResumeTimer();
  t->AddSeconds(5);
  f.Frames(2);
  EXPECT_FALSE(warn->IsWarning());
  EXPECT_EQ(warn->fill->sprite, warn->restSprite);
}

TEST(GameFeedback, BombCounterWarnsAtThreeMovesOrFewer) {
  Field f({.mode = GameMode::BLAST});
  game::Block* b = f.cell(5, 5);
  b->ConvertToBomb(4);
  f.Frames(2);
  auto* pulse = b->txtCounter->gameObject()->GetComponent<game::BombCounterPulse>();
  ASSERT_NE(pulse, nullptr);
  EXPECT_FALSE(pulse->IsWarning());
  EXPECT_EQ(b->txtCounter->color, pulse->restColor);
  b->DecreaseCounter();  // 3
  f.Frames(2);
  EXPECT_TRUE(pulse->IsWarning());
  EXPECT_EQ(b->txtCounter->color, pulse->warnColor);
  // A cleared bomb takes its resting look back for the next bomb on that cell.
  b->RemoveCounter();
  f.Frames(2);
  EXPECT_FALSE(pulse->IsWarning());
  EXPECT_EQ(b->txtCounter->color, pulse->restColor);
  EXPECT_EQ(b->txtCounter->gameObject()->localScale, (platform::Vec2{1, 1}));
}

TEST(GameFeedback, PraiseForSeveralLinesOrAClearOnConsecutiveMovesNotForOneLine) {
  Field f;
  auto* praise = f.gp()->gameObject()->GetComponentInChildren<game::Praise>(true);
  ASSERT_NE(praise, nullptr);
  ASSERT_NE(praise->label, nullptr);
  // One line on its own: no word.
  f.FillRow(0, {0});
  f.SetShapes({0, 0, 0});
  ASSERT_TRUE(f.Drag(0, 0, 0));
  EXPECT_EQ(praise->LastLevel(), 0);
  EXPECT_FALSE(praise->label->gameObject()->ActiveSelf());
  // A second clear on the next move: the first word.
  f.FillRow(9, {0});
  ASSERT_TRUE(f.Drag(1, 9, 0, false));
  f.Frames(12);
  EXPECT_EQ(praise->LastLevel(), 1);
  EXPECT_TRUE(praise->label->gameObject()->ActiveSelf());
  f.Seconds(2);
  EXPECT_FALSE(praise->label->gameObject()->ActiveSelf()) << "the word fades away";
  // A move without a clear ends the run; then two lines at once praise on their own.
  ASSERT_TRUE(f.Drag(0, 5, 5));  // the last shape of the offer, packed into the first container
  EXPECT_EQ(praise->Streak(), 0);
  f.FillRow(3, {9});
  f.FillRow(4, {9});
  f.SetShapes({2, -1, -1});  // a vertical bar of two
  ASSERT_TRUE(f.Drag(0, 3, 9));
  EXPECT_EQ(praise->LastLevel(), 1);
}
