// The screen stack, the back key and the input gate on the real first scene.
#include "unit/ui/UiFixture.h"

#include "ui/PopupAnimation.h"

namespace uitest {
namespace {

using game::ExtentionMethods;
using game::StackManager;
using Names = std::vector<std::string>;

class StackTest : public UiTest {};

TEST_F(StackTest, TheFirstFrameOpensTheMainMenu) {
  Start();
  EXPECT_TRUE(StackNames().empty());
  Frames(1);
  EXPECT_EQ(StackNames(), Names{"MainScreen"});
  EXPECT_TRUE(Shown(&StackManager::mainMenu));
  EXPECT_EQ(engine->TargetFrameRate(), 60);
}

// The back key's action for each named screen on top, from the main menu with a play field.
TEST_F(StackTest, BackKeyActsByTheScreenOnTop) {
  StartAtMenu();
  struct Case {
    const char* top;
    platform::Ref<GameObject> StackManager::*open;  // opened over the main menu
    Names after;
    bool mainMenuShown;
  };
  const Case cases[] = {
      {"Settings", &StackManager::settingsScreen, {"MainScreen"}, true},
      {"SelectMode", &StackManager::selectModeScreen, {"MainScreen"}, true},
      {"SelectLanguage", &StackManager::selectLanguageScreen, {"MainScreen"}, true},
      {"PurchaseFail", &StackManager::purchaseFailScreen, {"MainScreen"}, true},
      {"Shop", &StackManager::shopScreen, {"MainScreen", "Shop"}, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.top);
    ExtentionMethods::Activate((Stack().*k.open).Get());
    Settle();
    Back();
    Settle();
    EXPECT_EQ(StackNames(), k.after);
    EXPECT_TRUE(Logged(k.top, platform::LogLevel::Info));
    if (StackNames().back() != "MainScreen") ExtentionMethods::Deactivate((Stack().*k.open).Get());
    Settle();
  }
  // The purchase success screen's back key also closes the shop under it.
  ExtentionMethods::Activate(Stack().shopScreen.Get());
  ExtentionMethods::Activate(Stack().purchaseSuccessScreen.Get());
  Settle();
  Back();
  Settle();
  EXPECT_EQ(StackNames(), Names{"MainScreen"});
  EXPECT_FALSE(Shown(&StackManager::shopScreen));
  EXPECT_FALSE(Shown(&StackManager::purchaseSuccessScreen));
}

TEST_F(StackTest, BackOnThePlayFieldPausesAndASecondBackContinues) {
  StartAtMenu();
  Click("btn-classic", Stack().mainMenu.Get());
  Settle();
  ASSERT_EQ(StackNames(), Names{"GamePlay"});
  Back();
  Settle();
  EXPECT_EQ(StackNames(), (Names{"GamePlay", "Paused"}));
  EXPECT_TRUE(Shown(&StackManager::pauseSceen));
  Back();
  Settle();
  EXPECT_EQ(StackNames(), Names{"GamePlay"});
  EXPECT_FALSE(Shown(&StackManager::pauseSceen));
  EXPECT_TRUE(Stack().gamePlayScreen->ActiveInHierarchy());
}

TEST_F(StackTest, BackOnGameOverShowsTheMenuAndKeepsThePlayField) {
  StartAtMenu();
  Click("btn-classic", Stack().mainMenu.Get());
  Settle();
  ExtentionMethods::Activate(Stack().gameOverScreen.Get());
  Settle();
  Back();
  Settle();
  EXPECT_EQ(StackNames(), (Names{"GamePlay", "MainScreen"}));
  EXPECT_TRUE(Shown(&StackManager::mainMenu));
  ASSERT_NE(Stack().gamePlayScreen.Get(), nullptr);
  EXPECT_TRUE(Stack().gamePlayScreen->ActiveSelf());
}

TEST_F(StackTest, BackOnTheMainMenuQuitsAtOnce) {
  StartAtMenu();
  Back();
  EXPECT_TRUE(engine->QuitRequested());
  EXPECT_FALSE(Shown(&StackManager::selectModeScreen));  // no confirmation on the way
}

TEST_F(StackTest, BackOnAnEmptyStackDoesNothingButClosesTheGate) {
  StartAtMenu();
  Stack().screenStack.clear();
  Back();
  EXPECT_FALSE(engine->QuitRequested());
  EXPECT_FALSE(game::InputManager::isTouchAvailable);
  Settle();
  EXPECT_TRUE(game::InputManager::isTouchAvailable);
}

TEST_F(StackTest, TheGateDropsASecondPressWithinAQuarterSecond) {
  StartAtMenu();
  auto* gate = game::InputManager::Instance();
  auto* events = Scene().FindObjectOfType<platform::EventSystem>();
  EXPECT_TRUE(gate->canInput(0.25f, true));
  EXPECT_FALSE(gate->canInput(0.25f, true));  // within the quarter second
  EXPECT_FALSE(events->Enabled());             // nothing reaches the board either
  Frames(14);                                  // 0.233 s
  EXPECT_FALSE(gate->canInput(0.25f, true));
  // The gate's timer was not restarted by the refused asks: it opens 0.25 s after the first.
  Frames(2);
  EXPECT_TRUE(game::InputManager::isTouchAvailable);
  EXPECT_TRUE(events->Enabled());
  // A back press while the gate is closed is dropped, not queued.
  Click("btn-settings", Stack().mainMenu.Get());
  Back();
  Settle();
  EXPECT_EQ(StackNames(), (Names{"MainScreen", "Settings"}));
}

TEST_F(StackTest, PopRemovesANameWhereverItStands) {
  StartAtMenu();
  StackManager& s = Stack();
  s.screenStack = {"GamePlay", "Paused", "AlertWindow", "Rescue"};
  s.Pop("Paused");
  EXPECT_EQ(s.screenStack, (Names{"GamePlay", "AlertWindow", "Rescue"}));
  s.Pop("Nothing");
  s.Push("Rescue");  // already there: an ordered set
  EXPECT_EQ(s.screenStack, (Names{"GamePlay", "AlertWindow", "Rescue"}));
  EXPECT_EQ(s.Peek(), "Rescue");
  s.screenStack.clear();
  EXPECT_EQ(s.Peek(), "");
}

TEST_F(StackTest, AnAnimatedCloseLeavesTheNameOffTheStackWhileTheScreenFades) {
  StartAtMenu();
  ExtentionMethods::Activate(Stack().settingsScreen.Get());
  ExtentionMethods::Activate(Stack().selectLanguageScreen.Get());
  Settle();
  ExtentionMethods::Deactivate(Stack().selectLanguageScreen.Get());
  EXPECT_EQ(StackNames(), (Names{"MainScreen", "Settings"}));
  Frames(6);  // 0.1 s into the 0.2 s close
  EXPECT_TRUE(Shown(&StackManager::selectLanguageScreen));
  Back();  // acts on the screen below
  EXPECT_EQ(StackNames(), Names{"MainScreen"});
  Seconds(0.2);
  EXPECT_FALSE(Shown(&StackManager::selectLanguageScreen));

  // Without the close animation the screen goes in the same frame.
  Settle();
  GameObject* shop = Stack().shopScreen.Get();
  ExtentionMethods::Activate(shop);
  Settle();
  shop->GetComponent<game::PopupAnimation>()->AnimateOnDestroy = false;
  ExtentionMethods::Deactivate(shop);
  EXPECT_FALSE(shop->ActiveSelf());
}

TEST_F(StackTest, ReopeningAScreenReplaysItsAnimationWithoutASecondEntry) {
  StartAtMenu();
  GameObject* settings = Stack().settingsScreen.Get();
  ExtentionMethods::Activate(settings);
  Settle();
  ExtentionMethods::Deactivate(settings);
  Frames(3);
  ExtentionMethods::Activate(settings);  // opened again during its close
  Seconds(0.5);
  EXPECT_EQ(StackNames(), (Names{"MainScreen", "Settings"}));
  EXPECT_TRUE(settings->ActiveSelf());  // the close under way did not hide it afterwards
  GameObject* window = settings->FindChild("Window");
  EXPECT_NEAR(window->localScale.x, 1.f, 1e-3);
  EXPECT_NEAR(window->GetComponent<platform::CanvasGroup>()->alpha, 1.f, 1e-3);

  // Closing a screen that is not open only hides it.
  ExtentionMethods::Deactivate(Stack().purchaseFailScreen.Get());
  EXPECT_EQ(StackNames(), (Names{"MainScreen", "Settings"}));
  EXPECT_FALSE(Shown(&StackManager::purchaseFailScreen));
}

}  // namespace
}  // namespace uitest
