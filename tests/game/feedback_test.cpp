// Looks layered on the rules: the warnings before an ending.
#include <gtest/gtest.h>

#include "PlayFieldFixture.h"
#include "core/PlayMoments.h"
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

// The best score passed in play has its moment once a game, and only over a stored best above
// 0; a restored game already past the best has had it. Emptying the whole board has its own
// moment and adds no points of its own (each move here scores 10 per cell + 100 for a line).
TEST(GameFeedback, NewBestOnceAboveABestOverZeroAndTheEmptiedBoardAddsNoPoints) {
  struct Case {
    const char* what;
    int best;        // stored before the game; -1: none
    int startScore;  // the score the game goes on from
    bool loose;      // a block elsewhere keeps the board from emptying
    int bestMoments;
    int boardClears;
  };
  const Case cases[] = {
      {"no best stored", -1, 0, false, 0, 2},
      {"a best of 0", 0, 0, false, 0, 2},
      {"passed on the first move only", 150, 120, true, 1, 0},
      {"passed on the second move", 300, 0, true, 1, 0},
      {"a restored score already past it", 100, 120, false, 0, 2},
      {"never reached", 5000, 0, true, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Field f({.prefs = [&](platform::PreferenceStore& p) {
      if (k.best >= 0) p.SetInt("BestScore_CLASSIC", k.best);
    }});
    auto* moments = f.gp()->gameObject()->GetComponentInChildren<game::PlayMoments>(true);
    ASSERT_NE(moments, nullptr);
    f.score()->Score = k.startScore;
    if (k.loose) f.FillCells({{5, 5}});
    f.FillRow(0, {0});
    f.SetShapes({0, 0, 0});
    ASSERT_TRUE(f.Drag(0, 0, 0));
    f.FillRow(9, {0});
    ASSERT_TRUE(f.Drag(1, 9, 0));
    EXPECT_EQ(moments->BestMoments(), k.bestMoments);
    EXPECT_EQ(moments->BoardClearMoments(), k.boardClears);
    EXPECT_EQ(f.score()->Score, k.startScore + 2 * 200);
  }
}

// The last seconds of the timed countdown: a tick as it falls to each of 5, 4, 3, 2 and 1
// seconds, then the time-up sting; a held clock makes no sound.
TEST(GameFeedback, TheTimedCountdownTicksItsLastFiveSecondsThenStings) {
  Field f({.mode = GameMode::TIMED});
  auto* moments = f.gp()->gameObject()->GetComponentInChildren<game::PlayMoments>(true);
  ASSERT_NE(moments, nullptr);
  game::Timer* t = f.gp()->timeSlider;
  t->timeRemaining = 7.05f;
  f.Frames(2);
  t->PauseTimer();
  t->timeRemaining = 5.05f;
  const int before = f.fakes()->sounds;
  f.Seconds(1);
  EXPECT_EQ(f.fakes()->sounds, before) << "held: no tick";
  std::vector<const platform::AudioClip*> heard;
  t->ResumeTimer();
  for (int i = 0; i < 7 * 60; ++i) {
    const int n = f.fakes()->sounds;
    f.Frames(1);
    if (f.fakes()->sounds > n) heard.push_back(f.fakes()->lastClip);
  }
  ASSERT_EQ(heard.size(), 6u);
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(heard[i], moments->tickSound);
  EXPECT_EQ(heard[5], moments->timeUpSound);
}

// BLAST: a bomb counted down to three or fewer ticks; the one that reaches zero plays its blast
// and shakes the board, which comes back to rest where it was.
TEST(GameFeedback, ACloseBombTicksAndTheOneThatGoesOffBlastsAndShakesTheBoard) {
  Field f({.mode = GameMode::BLAST});
  auto* moments = f.gp()->gameObject()->GetComponentInChildren<game::PlayMoments>(true);
  ASSERT_NE(moments, nullptr);
  platform::GameObject* frame = moments->shakeTarget.Get();
  ASSERT_NE(frame, nullptr);
  const platform::Vec2 rest = frame->AnchoredPosition();
  auto dropAndListen = [&](int row, int column) {
    std::vector<const platform::AudioClip*> heard;
    f.SetShapes({0, 0, 0});
    EXPECT_TRUE(f.Drag(0, row, column, false));
    bool moved = false;
    for (int i = 0; i < 60; ++i) {
      const int n = f.fakes()->sounds;
      f.Frames(1);
      if (f.fakes()->sounds > n) heard.push_back(f.fakes()->lastClip);
      moved = moved || frame->AnchoredPosition() != rest;
    }
    return std::make_pair(heard, moved);
  };
  auto has = [](const std::vector<const platform::AudioClip*>& v, const platform::AudioClip* c) {
    return std::find(v.begin(), v.end(), c) != v.end();
  };
  f.cell(5, 5)->ConvertToBomb(5);
  auto [far, farShook] = dropAndListen(0, 0);  // 5 -> 4
  EXPECT_FALSE(has(far, moments->tickSound));
  EXPECT_FALSE(farShook);
  auto [close, closeShook] = dropAndListen(0, 2);  // 4 -> 3
  EXPECT_TRUE(has(close, moments->tickSound));
  EXPECT_FALSE(has(close, moments->bombSound));
  EXPECT_FALSE(closeShook);
  f.cell(5, 5)->SetCounter(1);
  auto [blast, shook] = dropAndListen(0, 4);  // 1 -> 0
  EXPECT_TRUE(has(blast, moments->bombSound));
  EXPECT_TRUE(shook);
  EXPECT_EQ(frame->AnchoredPosition(), rest) << "the shake ends where the board rests";
}

// A press lifts the shape above the finger at once, before any move (a thumb never hides
// it); a drop the board refuses wobbles on its way home, a shape let go off the board does not.
TEST(GameFeedback, APressLiftsTheShapeClearOfTheFingerAndARefusedDropWobblesHome) {
  Field f;
  f.SetShapes({7, 7, 7});
  game::ShapeInfo* s = f.spawner()->ShapeInContainer(0);
  ASSERT_NE(s, nullptr);
  platform::GameObject* so = s->gameObject();
  const platform::Vec2 press = so->WorldPosition();
  auto post = [&](platform::InputEvent::Type type, platform::Vec2 world) {
    platform::InputEvent e;
    e.type = type;
    e.pos = {world.x, f.scene().ScreenSize().y - world.y};
    f.engine().Post(e);
    f.Frames(1);
  };
  post(platform::InputEvent::Type::PointerDown, press);
  platform::Vec2 c[4];
  so->GetWorldCorners(c);
  EXPECT_GE(c[0].y, press.y - 0.5f) << "the shape's lower edge is at or above the finger";
  post(platform::InputEvent::Type::PointerUp, press);
  f.Seconds(1);
  EXPECT_EQ(f.gp()->MoveCount, 0);

  int refused = 0;
  f.gp()->OnDropRefused.Add([&] { ++refused; });
  f.FillCells({{4, 5}});
  EXPECT_FALSE(f.Drag(0, 4, 4, false));
  EXPECT_EQ(refused, 1);
  f.Frames(3);
  EXPECT_NE(so->localRotation, 0.f) << "it wobbles";
  f.Seconds(1);
  EXPECT_EQ(so->localRotation, 0.f) << "and comes to rest square";
  // Let go over the tray: home without a wobble.
  post(platform::InputEvent::Type::PointerDown, press);
  for (int i = 1; i <= 4; ++i) post(platform::InputEvent::Type::PointerMove, press + platform::Vec2{40.f * static_cast<float>(i), 0});
  post(platform::InputEvent::Type::PointerUp, press + platform::Vec2{160, 0});
  EXPECT_EQ(refused, 1);
  EXPECT_EQ(so->localRotation, 0.f);
}
