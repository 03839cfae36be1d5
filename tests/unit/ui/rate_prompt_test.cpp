// The rating prompt in the first scene: when it opens (a game start without a help pop-up,
// the home buttons of pause and game over), what its stars and confirm button do, and how
// games are counted (restarts count, a hidden field shown again does not).
#include "unit/ui/UiFixture.h"

#include "core/GamePlay.h"
#include "economy/AttemptsCounter.h"
#include "economy/RateManager.h"
#include "ui/RateScreen.h"
#include "economy/TimeManager.h"
#include "ui/GameInfo.h"

namespace uitest {
namespace {

using game::ExtentionMethods;
using game::RateManager;
using game::StackManager;
using Names = std::vector<std::string>;

class RatePromptTest : public UiTest {
 protected:
  // The real play field; no tutorial and no hand demonstration in the way (they keep the
  // prompt back at a game start by their own rules).
  void StartAt(int storedSeconds) {
    realPlayField = true;
    Start([storedSeconds](Engine& e) {
      e.GetServices().prefs->SetInt("IsTutorCompleted", 1);
      e.GetServices().prefs->SetInt("isBasicHelpShown", 1);
      if (storedSeconds >= 0) e.GetServices().prefs->SetInt("timeInApp", storedSeconds);
    });
    Seconds(4.2);  // past the splash
  }
  GameObject* Prompt() { return Stack().rateScreen.Get(); }
  bool PromptShown() { return Prompt() && Prompt()->ActiveSelf(); }
  RateManager& Rate() { return *RateManager::Instance(); }
  int Attempts() { return game::AttemptsCounter::Instance()->GetCount(); }
  void PlayClassic() {
    Click("btn-classic", Stack().mainMenu.Get());
    Seconds(0.6);
  }
  void ClosePrompt() {
    Click("btn-close", Prompt());
    Settle();
  }
  void Rate(int stars) {
    if (stars > 0) Click("star-" + std::to_string(stars), Prompt());
    Click("btn-confirm", Prompt());
  }
  bool StarLit(int i) {
    auto* img = Find("star-" + std::to_string(i), Prompt())->FindChild("star")->GetComponent<platform::Image>();
    return img->sprite == Prompt()->GetComponent<game::RateScreen>()->checkedStar;
  }
};

TEST_F(RatePromptTest, DueAfter900SecondsItOpensAtTheNextGameStartOnly) {
  StartAt(896);  // the splash's 4.2 s pass 900
  EXPECT_TRUE(Rate().isRateScreenReady);
  EXPECT_FALSE(PromptShown());  // due, waiting for an occasion
  EXPECT_EQ(Attempts(), 0);

  PlayClassic();
  EXPECT_TRUE(PromptShown());
  EXPECT_FALSE(Rate().isRateScreenReady);
  EXPECT_EQ(StackNames(), (Names{"GamePlay", "RateScreen"}));
  EXPECT_EQ(Attempts(), 1);
  ClosePrompt();
  EXPECT_EQ(StackNames(), Names{"GamePlay"});

  // A restart is a new game: counted, and no prompt is due any more.
  GameObject* pause = Stack().pauseSceen.Get();
  ExtentionMethods::Activate(pause);
  Settle();
  Click("btn-restart", pause);
  Seconds(0.6);
  EXPECT_EQ(Attempts(), 2);
  EXPECT_FALSE(PromptShown());

  // Home, then the same mode: the hidden field comes back without counting.
  ExtentionMethods::Activate(pause);
  Settle();
  Click("btn-home", pause);
  Settle();
  PlayClassic();
  EXPECT_EQ(Attempts(), 2);
  EXPECT_EQ(Prefs().GetInt("attempts"), 2);
}

TEST_F(RatePromptTest, AHelpPopUpOnScreenAtTheStartKeepsThePromptBackButTheGameCounts) {
  StartAt(-1);
  Rate().HandleTimePoint(900);
  Click("btn-classic", Stack().mainMenu.Get());
  ASSERT_NE(game::GamePlay::Instance(), nullptr);
  game::GamePlay::Instance()->isHelpOnScreen = true;  // as the help check leaves it
  Seconds(0.6);
  EXPECT_FALSE(PromptShown());
  EXPECT_TRUE(Rate().isRateScreenReady);
  EXPECT_EQ(Attempts(), 1);
  // Closing the help offers it again.
  Rate().ShowRateScreen();
  EXPECT_TRUE(PromptShown());
}

TEST_F(RatePromptTest, TheHomeButtonsOfPauseAndGameOverOpenADuePrompt) {
  StartAt(-1);
  PlayClassic();
  EXPECT_FALSE(PromptShown());  // nothing due at this start
  struct Case {
    const char* what;
    platform::Ref<GameObject> StackManager::*screen;
  };
  for (const Case& c : {Case{"pause", &StackManager::pauseSceen}, Case{"game over", &StackManager::gameOverScreen}}) {
    if (!Stack().gamePlayScreen || !Stack().gamePlayScreen->ActiveSelf()) PlayClassic();
    Rate().isRateScreenReady = true;
    GameObject* screen = (Stack().*c.screen).Get();
    ExtentionMethods::Activate(screen);
    Settle();
    Click("btn-home", screen);
    Settle();
    EXPECT_TRUE(Shown(&StackManager::mainMenu)) << c.what;
    EXPECT_TRUE(PromptShown()) << c.what;
    EXPECT_EQ(Stack().Peek(), "RateScreen") << c.what;
    ClosePrompt();
  }
}

TEST_F(RatePromptTest, StarsLightUpToThePressedOneAndConfirmNeedsOne) {
  StartAt(-1);
  ExtentionMethods::Activate(Prompt());
  Settle();
  Rate(0);  // no star yet: nothing happens
  EXPECT_TRUE(Find("btn-confirm", Prompt())->ActiveSelf());
  EXPECT_FALSE(Find("Thanks", Prompt())->ActiveSelf());
  EXPECT_TRUE(Rate().isTrackingTime);
  EXPECT_FALSE(Prefs().HasKey("isRated"));

  Click("star-4", Prompt());
  EXPECT_EQ((std::vector<bool>{StarLit(1), StarLit(2), StarLit(3), StarLit(4), StarLit(5)}),
            (std::vector<bool>{true, true, true, true, false}));
  Click("star-2", Prompt());  // a lower choice turns the others off again
  EXPECT_EQ((std::vector<bool>{StarLit(1), StarLit(2), StarLit(3), StarLit(4), StarLit(5)}),
            (std::vector<bool>{true, true, false, false, false}));
  EXPECT_TRUE(Sounds().empty());  // the prompt's buttons make no click
}

TEST_F(RatePromptTest, ConfirmingThanksEndsTheScheduleAndOpensTheStoreFromThreeStars) {
  for (int stars = 1; stars <= 5; ++stars) {
    SCOPED_TRACE(stars);
    StartAt(-1);
    ExtentionMethods::Activate(Prompt());
    Settle();
    Rate(stars);
    EXPECT_TRUE(Find("Thanks", Prompt())->ActiveSelf());
    EXPECT_FALSE(Find("btn-confirm", Prompt())->ActiveSelf());
    EXPECT_FALSE(Find("Prompt", Prompt())->ActiveSelf());
    EXPECT_FALSE(Find("star-1", Prompt())->ActiveSelf());
    EXPECT_FALSE(Rate().isTrackingTime);
    EXPECT_EQ(Prefs().GetInt("isRated"), 1);
    EXPECT_EQ(links.opened, stars >= 3 ? Names{game::GameInfo::ReviewURL} : Names{});
    EXPECT_FALSE(game::GameInfo::ReviewURL.empty());
    TearDown();
    links.opened.clear();
  }
}

TEST_F(RatePromptTest, TwoStarsEndTheScheduleButADuePromptStillShowsOnceWithTheThanks) {
  StartAt(-1);
  Rate().HandleTimePoint(900);  // due
  // Rated from the settings in the meantime.
  ExtentionMethods::Activate(Prompt());
  Settle();
  Rate(2);
  EXPECT_TRUE(links.opened.empty());
  Click("btn-ok", Prompt());
  Settle();
  EXPECT_FALSE(PromptShown());
  Rate().HandleTimePoint(3600);  // tracking is over: nothing new becomes due
  EXPECT_EQ(Rate().currRequriedInterval, 3600);

  PlayClassic();
  EXPECT_TRUE(PromptShown());  // the one that was due
  EXPECT_TRUE(Find("Thanks", Prompt())->ActiveSelf());
  EXPECT_FALSE(Find("star-1", Prompt())->ActiveSelf());
  ClosePrompt();
  GameObject* pause = Stack().pauseSceen.Get();
  ExtentionMethods::Activate(pause);
  Settle();
  Click("btn-home", pause);
  Settle();
  EXPECT_FALSE(PromptShown());  // only once
}

TEST_F(RatePromptTest, TheQuitDialogAndTheBackKeyOnTheMenuWriteTheQuitTimeKeys) {
  struct Case {
    const char* what;
    std::function<void()> quit;
  };
  const std::vector<Case> cases = {
      {"quit dialog",
       [this] {
         GameObject* dialog = Find("QuitConfirm");
         ExtentionMethods::Activate(dialog);
         Settle();
         Click("btn-quit", dialog);
         Seconds(0.6);
       }},
      {"back on the menu", [this] { Back(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartAt(896);
    EXPECT_EQ(Prefs().GetInt("timeInApp"), 896);
    c.quit();
    EXPECT_TRUE(engine->QuitRequested());
    EXPECT_GE(Prefs().GetInt("timeInApp"), 901);
    EXPECT_EQ(Prefs().GetInt("currRateInterval"), 3600);
    EXPECT_EQ(Prefs().GetInt("isRateScreenReady"), 1);
    TearDown();
  }
}

}  // namespace
}  // namespace uitest
