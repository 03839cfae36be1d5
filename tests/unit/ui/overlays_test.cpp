// The overlays over a play field: pause, game over (best scores, the percentile line), the
// alert's fade sequence and the rescue offer it hands over to.
#include "unit/ui/UiFixture.h"

#include "core/NumberText.h"
#include "economy/PercentRecordController.h"
#include "platform/ui/Graphic.h"
#include "ui/Alert.h"
#include "ui/GameOver.h"
#include "ui/GamePlayUI.h"
#include "ui/PausedScreen.h"
#include "ui/PlayFieldClock.h"
#include "core/GamePlay.h"
#include "core/Timer.h"

namespace uitest {
namespace {

using game::ExtentionMethods;
using game::GameMode;
using game::StackManager;
using Names = std::vector<std::string>;

class OverlaysTest : public UiTest {
 protected:
  void StartPlaying() {
    StartAtMenu();
    Click("btn-classic", Stack().mainMenu.Get());
    Settle();
    ASSERT_NE(Stack().gamePlayScreen.Get(), nullptr);
  }
  int Serial() {
    GameObject* gp = Stack().gamePlayScreen.Get();
    return gp ? gp->GetComponent<PlayFieldMarker>()->serial : 0;
  }
  GameObject* PauseButton() { return Stack().gamePlayScreen->FindInChildren("btn-pause"); }
  game::GameOver* Over() { return Stack().gameOverScreen->GetComponent<game::GameOver>(); }
  std::string Text(const char* name, GameObject* under) {
    return Find(name, under)->GetComponent<platform::Text>()->GetText();
  }
};

TEST_F(OverlaysTest, ThePauseButtonShowsThePauseScreenWithoutPushingIt) {
  StartPlaying();
  Sounds();
  Click(PauseButton());
  EXPECT_TRUE(Shown(&StackManager::pauseSceen));
  EXPECT_EQ(StackNames(), Names{"GamePlay"});
  EXPECT_EQ(Sounds(), Names{"click"});
  Settle();
  // The first back press opens it through the stack (pushed, animated); the second closes it.
  Back();
  EXPECT_EQ(StackNames(), (Names{"GamePlay", "Paused"}));
  Settle();
  Back();
  Settle();
  EXPECT_FALSE(Shown(&StackManager::pauseSceen));
  EXPECT_EQ(StackNames(), Names{"GamePlay"});
}

TEST_F(OverlaysTest, ContinueRestartAndHome) {
  StartPlaying();
  const int first = Serial();
  GameObject* pause = Stack().pauseSceen.Get();

  ExtentionMethods::Activate(pause);
  Settle();
  Click("btn-continue", pause);
  Settle();
  EXPECT_FALSE(pause->ActiveSelf());
  EXPECT_EQ(Serial(), first);

  ExtentionMethods::Activate(pause);
  Settle();
  Click("btn-restart", pause);
  Frames(1);
  EXPECT_EQ(Stack().gamePlayScreen.Get(), nullptr);  // destroyed first
  Seconds(0.4);
  EXPECT_GT(Serial(), first);  // a new field 0.1 s later
  EXPECT_FALSE(pause->ActiveSelf());
  EXPECT_EQ(StackNames(), Names{"GamePlay"});
  const int second = Serial();

  ExtentionMethods::Activate(pause);
  Settle();
  Click("btn-home", pause);
  Settle();
  EXPECT_TRUE(pause->GetComponent<game::PausedScreen>()->hasGameExit);
  EXPECT_TRUE(Shown(&StackManager::mainMenu));
  EXPECT_FALSE(pause->ActiveSelf());
  ASSERT_NE(Stack().gamePlayScreen.Get(), nullptr);
  EXPECT_EQ(Serial(), second);  // kept, hidden
  EXPECT_FALSE(Stack().gamePlayScreen->ActiveSelf());
  EXPECT_EQ(StackNames(), (Names{"GamePlay", "MainScreen"}));
}

TEST_F(OverlaysTest, GameOverHomeDestroysTheFieldAndReplayBuildsANewOne) {
  StartPlaying();
  const int first = Serial();
  GameObject* over = Stack().gameOverScreen.Get();
  ExtentionMethods::Activate(over);
  Settle();
  Click("btn-replay", over);
  Seconds(0.4);
  EXPECT_GT(Serial(), first);
  EXPECT_FALSE(over->ActiveSelf());
  EXPECT_EQ(StackNames(), Names{"GamePlay"});

  ExtentionMethods::Activate(over);
  Settle();
  Click("btn-home", over);
  Settle();
  EXPECT_EQ(Stack().gamePlayScreen.Get(), nullptr);
  EXPECT_TRUE(Shown(&StackManager::mainMenu));
  EXPECT_FALSE(over->ActiveSelf());
  EXPECT_EQ(StackNames(), (Names{"GamePlay", "MainScreen"}));
}

TEST_F(OverlaysTest, BestScoresPerMode) {
  StartPlaying();
  GameObject* over = Stack().gameOverScreen.Get();
  struct Case {
    GameMode mode;
    int score;
    int storedBest;  // -1: none yet
    int bestAfter;
    bool newBest;
  };
  const Case cases[] = {
      {GameMode::CLASSIC, 0, -1, 0, false},      // a first game stores even 0
      {GameMode::CLASSIC, 500, 500, 500, false}, // equal: rewritten, not new
      {GameMode::CLASSIC, 300, 500, 500, false}, // lower: kept
      {GameMode::TIMED, 800, 500, 800, true},    // higher: replaced
      {GameMode::BLAST, 120, -1, 120, true},
      {GameMode::TUTORIAL, 40, -1, 40, true},    // the key is formed the same way
  };
  for (const Case& k : cases) {
    const std::string key = "BestScore_" + std::string(game::ModeName(k.mode));
    SCOPED_TRACE(key + " " + std::to_string(k.score));
    if (k.storedBest < 0) Prefs().DeleteKey(key);
    else Prefs().SetInt(key, k.storedBest);
    game::GameController::SetGameMode(k.mode);
    Over()->SetLevelScore(k.score, 0);
    EXPECT_EQ(Prefs().GetInt(key, -7), k.bestAfter);
    EXPECT_EQ(Text("txt-score", over), game::FormatNumber(k.score));
    EXPECT_EQ(Text("txt-best-score", over), game::FormatNumber(k.bestAfter));
    EXPECT_EQ(Over()->IsNewBest(), k.newBest);
    EXPECT_EQ(Find("NewBest", over)->ActiveSelf(), k.newBest);
  }
  // The one number form of every label, digits grouped.
  game::GameController::SetGameMode(GameMode::ROTATE);
  Over()->SetLevelScore(1234567, 0);
  EXPECT_EQ(Text("txt-score", over), "1,234,567");
}

TEST_F(OverlaysTest, ThePercentLineShowsInClassicOnly) {
  StartPlaying();
  auto* table = game::PercentRecordController::Instance();
  table->LoadTable("100%,0\n50%,1000\n2.5%,5000\n");
  GameObject* over = Stack().gameOverScreen.Get();
  GameObject* line = Find("txt-percent", over);
  Over()->SetLevelScore(0, 0);
  EXPECT_TRUE(line->ActiveSelf());
  EXPECT_EQ(Text("txt-percent", over), "You’re in the top 100% of players!");
  Over()->SetLevelScore(6000, 0);
  EXPECT_EQ(Text("txt-percent", over), "You’re in the top 2.5% of players!");
  game::GameController::SetGameMode(GameMode::BLAST);
  Over()->SetLevelScore(6000, 0);
  EXPECT_FALSE(line->ActiveSelf());
}

TEST_F(OverlaysTest, TheAlertFadesInDarkensOpensAndEndsOnce) {
  StartPlaying();
  auto* ui = game::GamePlayUI::Instance();
  ASSERT_NE(ui, nullptr);
  int ended = 0;
  ui->OnAlertEnded.Add([&] { ++ended; });
  GameObject* window = Stack().alertWindow.Get();
  auto* alert = window->GetComponent<game::Alert>();
  ui->EnableAlert(game::GameOverReason::BOMB_COUNTER_ZERO);
  EXPECT_TRUE(window->ActiveSelf());
  EXPECT_TRUE(alert->alertBg->gameObject()->ActiveSelf());
  EXPECT_EQ(alert->alertText->GetText(), "A bomb went off!");
  EXPECT_EQ(StackNames(), Names{"GamePlay"});  // shown directly first
  Seconds(0.5);
  EXPECT_GT(alert->alertText->GetAlpha(), 0.9f);
  EXPECT_GT(alert->alertBg->color.a, 0.05f);
  EXPECT_LT(alert->alertBg->color.a, 200 / 255.f);
  // After the 40 darkening steps the window is opened through the stack.
  Seconds(1.5);
  EXPECT_EQ(StackNames(), (Names{"GamePlay", "AlertWindow"}));
  EXPECT_NEAR(alert->alertBg->color.a, 200 / 255.f, 1e-4);
  EXPECT_EQ(ended, 0);
  Seconds(2.5);
  EXPECT_EQ(ended, 1);
  EXPECT_LT(alert->alertText->GetAlpha(), 0.01f);
  EXPECT_TRUE(window->ActiveSelf());  // stays until the rescue or game over closes it
  Seconds(2);
  EXPECT_EQ(ended, 1);
}

// The darkening lasts 1 s of game time at 60 frames a second (40 steps of 0.025 s each would
// round up to two frames and take 1.33 s).
TEST_F(OverlaysTest, TheAlertBackgroundDarkensInOneSecond) {
  StartPlaying();
  auto* alert = Stack().alertWindow->GetComponent<game::Alert>();
  game::GamePlayUI::Instance()->EnableAlert(game::GameOverReason::OUT_OF_MOVES);
  Frames(30);
  EXPECT_NEAR(alert->alertBg->color.a, 100 / 255.f, 4 / 255.f);
  Frames(30);
  EXPECT_NEAR(alert->alertBg->color.a, 200 / 255.f, 1e-4);
  Frames(1);
  EXPECT_EQ(StackNames(), (Names{"GamePlay", "AlertWindow"}));
}

// While a game ends (its alert darkening, before the alert is on the stack) the back key and
// the pause button leave the field alone; a pause screen opened anyway neither writes the
// finished game on Home nor restarts a timed game's countdown when it closes.
TEST_F(OverlaysTest, WhileAGameEndsTheBackKeyAndThePauseDoNothing) {
  realPlayField = true;
  StartAtMenu();
  Click("btn-timed", Stack().mainMenu.Get());
  Seconds(1.5);
  game::Timer* clock = game::PlayFieldClock();
  ASSERT_NE(clock, nullptr);
  clock->timeRemaining = 0.05f;
  Seconds(0.2);
  game::GamePlay* gp = game::GamePlay::Instance();
  ASSERT_TRUE(gp->isEnding);
  const float left = clock->timeRemaining;
  Back();
  EXPECT_FALSE(Shown(&StackManager::pauseSceen)) << "the back key opened the pause screen over the ending";
  Settle();
  Click(PauseButton());
  EXPECT_FALSE(Shown(&StackManager::pauseSceen)) << "the pause button opened it";
  // Forced open (as a stale tap could): closing it lets no time run, Home writes nothing.
  Stack().pauseSceen->SetActive(true);
  Settle();
  Click("btn-continue", Stack().pauseSceen.Get());
  Seconds(1);
  EXPECT_FLOAT_EQ(clock->timeRemaining, left);
  Stack().pauseSceen->SetActive(true);
  Settle();
  Click("btn-home", Stack().pauseSceen.Get());
  EXPECT_FALSE(Prefs().HasKey("GameProgressTIMED")) << "the ended game was saved";
}

TEST_F(OverlaysTest, AnAlertReasonOutsideTheTableKeepsTheText) {
  StartPlaying();
  auto* ui = game::GamePlayUI::Instance();
  ui->EnableAlert("txt-startfun");
  auto* alert = Stack().alertWindow->GetComponent<game::Alert>();
  EXPECT_EQ(alert->alertText->GetText(), "Well done! Let’s play!");
  ui->EnableAlert(static_cast<game::GameOverReason>(7));
  EXPECT_EQ(alert->alertText->GetText(), "Well done! Let’s play!");
}

TEST_F(OverlaysTest, ARescueOfferOpensWhenTheAlertEndsAndTheBackdropsSwap) {
  StartPlaying();
  auto* ui = game::GamePlayUI::Instance();
  ui->EnableAlert(game::GameOverReason::OUT_OF_MOVES);
  ui->ShowRescue(game::GameOverReason::TIME_OVER);
  EXPECT_EQ(ui->CurrentGameOverReason(), game::GameOverReason::TIME_OVER);
  GameObject* rescue = Stack().recueScreen.Get();
  GameObject* backdrop = Find("BlackBg", rescue);
  for (int i = 0; i < 300 && !Shown(&StackManager::recueScreen); ++i) Frames(1);
  ASSERT_TRUE(Shown(&StackManager::recueScreen));
  EXPECT_GT(Scene().GetClock().Time(), 3.0);  // after the whole alert sequence
  EXPECT_EQ(StackNames(), (Names{"GamePlay", "AlertWindow", "Rescue"}));
  EXPECT_FALSE(backdrop->ActiveSelf());
  Seconds(0.15);  // the backdrops are swapped 0.1 s later
  EXPECT_TRUE(backdrop->ActiveSelf());
  EXPECT_EQ(StackNames(), (Names{"GamePlay", "Rescue"}));
  auto* alert = Stack().alertWindow->GetComponent<game::Alert>();
  EXPECT_FALSE(alert->alertBg->gameObject()->ActiveSelf());
  // The offer runs once: a later alert does not open the rescue again.
  ExtentionMethods::Deactivate(rescue);
  ui->EnableAlert(game::GameOverReason::OUT_OF_MOVES);
  Seconds(4);
  EXPECT_FALSE(Shown(&StackManager::recueScreen));
}

// The timed mode's countdown on the game's own play field.
TEST_F(OverlaysTest, TheCountdownStopsWhilePausedAndRunsWhenTheSameGameGoesOn) {
  realPlayField = true;
  StartAtMenu();
  Click("btn-timed", Stack().mainMenu.Get());
  Seconds(1.5);
  game::Timer* clock = game::PlayFieldClock();
  ASSERT_NE(clock, nullptr);
  ASSERT_TRUE(clock->IsRunning());
  GameObject* pause = Stack().pauseSceen.Get();

  Click(PauseButton());
  EXPECT_FALSE(clock->IsRunning());
  const float left = clock->timeRemaining;
  Seconds(1);
  EXPECT_FLOAT_EQ(clock->timeRemaining, left);
  Click("btn-continue", pause);
  Settle();
  EXPECT_TRUE(clock->IsRunning());

  // Home keeps it stopped while the menu shows; the same mode again lets it run on.
  Click(PauseButton());
  Settle();
  Click("btn-home", pause);
  Seconds(1);
  EXPECT_FALSE(clock->IsRunning());
  Click("btn-timed", Stack().mainMenu.Get());
  Settle();
  EXPECT_EQ(game::PlayFieldClock(), clock);
  EXPECT_TRUE(clock->IsRunning());
  // And pausing that continued game stops and resumes it as before.
  Click(PauseButton());
  Settle();
  EXPECT_FALSE(clock->IsRunning());
  Click("btn-continue", pause);
  Settle();
  EXPECT_TRUE(clock->IsRunning());

  // An alert stops the countdown before its text shows.
  game::GamePlayUI::Instance()->EnableAlert(game::GameOverReason::TIME_OVER);
  EXPECT_FALSE(clock->IsRunning());
}

TEST_F(OverlaysTest, HomeFromPauseSavesTheRunningGame) {
  realPlayField = true;
  StartAtMenu();
  Click("btn-classic", Stack().mainMenu.Get());
  Seconds(1.5);
  EXPECT_FALSE(Prefs().HasKey("GameProgressCLASSIC"));
  Click(PauseButton());
  Settle();
  Click("btn-home", Stack().pauseSceen.Get());
  EXPECT_TRUE(Prefs().HasKey("GameProgressCLASSIC"));
  // A rescue offer deletes it and stops saving.
  Click("btn-classic", Stack().mainMenu.Get());
  Settle();
  game::GamePlayUI::Instance()->ShowRescue(game::GameOverReason::OUT_OF_MOVES);
  EXPECT_FALSE(Prefs().HasKey("GameProgressCLASSIC"));
}

TEST_F(OverlaysTest, QuitConfirmationStaysOrQuitsHalfASecondLater) {
  StartAtMenu();
  GameObject* dialog = Find("QuitConfirm");
  ExtentionMethods::Activate(dialog);
  Settle();
  Click("btn-stay", dialog);
  Settle();
  EXPECT_FALSE(dialog->ActiveSelf());
  ExtentionMethods::Activate(dialog);
  Settle();
  Click("btn-quit", dialog);
  Seconds(0.45);
  EXPECT_FALSE(engine->QuitRequested());
  Seconds(0.1);
  EXPECT_TRUE(engine->QuitRequested());
}

}  // namespace
}  // namespace uitest
