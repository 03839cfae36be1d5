// Start-up: the splash timing, the offered modes, and the paths of the mode buttons.
#include "unit/ui/UiFixture.h"

#include "platform/ui/Canvas.h"
#include "ui/GameInfo.h"
#include "ui/MainScreen.h"
#include "ui/SplashManager.h"

namespace uitest {
namespace {

using game::GameMode;
using game::StackManager;
using Names = std::vector<std::string>;

class StartupTest : public UiTest {
 protected:
  int Serial() {
    GameObject* gp = Stack().gamePlayScreen.Get();
    return gp ? gp->GetComponent<PlayFieldMarker>()->serial : 0;
  }
};

TEST_F(StartupTest, TheSplashCoversTheMenuForThreeAndAHalfSecondsThenFadesInFifteenSteps) {
  Start();
  auto* splash = game::SplashManager::Instance();
  GameObject* cover = Find("Splash");
  auto* group = cover->GetComponent<platform::CanvasGroup>();
  Frames(1);
  EXPECT_TRUE(Shown(&StackManager::mainMenu));  // the menu lies under it from the first frame
  Frames(209);                                  // 3.5 s after the start step
  EXPECT_FLOAT_EQ(group->alpha, 1.f);
  EXPECT_TRUE(cover->ActiveSelf());
  int steps = 0;
  float last = group->alpha;
  for (int i = 0; i < 40 && cover->ActiveSelf(); ++i) {
    Frames(1);
    if (group->alpha < last - 1e-4f) ++steps;
    last = group->alpha;
  }
  EXPECT_EQ(steps, 15);
  EXPECT_FALSE(cover->ActiveSelf());
  EXPECT_TRUE(splash->isSplashShowed);
  EXPECT_NEAR(group->alpha, 0.f, 1e-4);
}

TEST_F(StartupTest, OfferedModesShowTheirButtonsAndTheLastEntryOfAModeWins) {
  Start();
  auto* info = game::GameInfo::Instance();
  info->gameModesInfo = {{"Timed", GameMode::TIMED, 1, false},
                         {"Blast", GameMode::BLAST, 2, false},
                         {"Blast again", GameMode::BLAST, 2, true},
                         {"Tutorial", GameMode::TUTORIAL, 6, false}};
  Frames(1);  // the menu wakes and sets up its buttons
  GameObject* menu = Stack().mainMenu.Get();
  EXPECT_FALSE(Find("btn-timed", menu)->ActiveSelf());
  EXPECT_TRUE(Find("btn-blast", menu)->ActiveSelf());
  EXPECT_TRUE(Find("btn-classic", menu)->ActiveSelf());  // no entry: as the scene made it
  EXPECT_EQ(game::GameInfo::ReviewURL, app::kReviewUrlAndroid);
}

TEST_F(StartupTest, TheSameModeShowsTheKeptPlayFieldAndAnotherModeReplacesIt) {
  StartAtMenu();
  GameObject* menu = Stack().mainMenu.Get();
  Click("btn-classic", menu);
  // The first choice after launch takes the direct path: classic was already the mode.
  EXPECT_EQ(StackNames(), Names{"GamePlay"});
  const int first = Serial();
  EXPECT_GT(first, 0);
  Settle();

  // Pause, home: the play field is only hidden.
  Click(Stack().gamePlayScreen->FindInChildren("btn-pause"));
  Settle();
  Click("btn-home", Stack().pauseSceen.Get());
  Settle();
  ASSERT_NE(Stack().gamePlayScreen.Get(), nullptr);
  EXPECT_FALSE(Stack().gamePlayScreen->ActiveSelf());

  Click("btn-classic", menu);
  Settle();
  EXPECT_EQ(Serial(), first);  // the same game goes on
  EXPECT_TRUE(Stack().gamePlayScreen->ActiveSelf());
  EXPECT_FALSE(Shown(&StackManager::mainMenu));

  // Home again, then another mode: the old field goes at once, a new one comes 0.1 s later.
  Click(Stack().gamePlayScreen->FindInChildren("btn-pause"));
  Settle();
  Click("btn-home", Stack().pauseSceen.Get());
  Settle();
  Click("btn-timed", menu);
  EXPECT_EQ(game::GameController::gameMode(), GameMode::TIMED);
  Frames(1);
  EXPECT_EQ(Stack().gamePlayScreen.Get(), nullptr);
  EXPECT_TRUE(Shown(&StackManager::mainMenu));
  Seconds(0.1);
  ASSERT_NE(Stack().gamePlayScreen.Get(), nullptr);
  EXPECT_GT(Serial(), first);
  Settle();
  EXPECT_FALSE(Shown(&StackManager::mainMenu));
  EXPECT_EQ(StackNames(), Names{"GamePlay"});  // "GamePlay" stays pushed once
}

TEST_F(StartupTest, ModeButtonsAreGatedAndClick) {
  StartAtMenu();
  Sounds();
  GameObject* menu = Stack().mainMenu.Get();
  Click("btn-blast", menu);
  Click("btn-rotate-figures", menu);  // within 0.25 s: ignored
  EXPECT_EQ(game::GameController::gameMode(), GameMode::BLAST);
  EXPECT_EQ(Sounds(), Names{"click"});
}

}  // namespace
}  // namespace uitest
