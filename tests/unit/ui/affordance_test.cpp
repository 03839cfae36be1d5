// Buttons that cost coins: dimmed as a whole while the balance is short, following every
// balance change; a press that falls short opens the shop, which says how many coins are
// missing for what the player tried.
#include "unit/ui/UiFixture.h"

#include "economy/CurrencyManager.h"
#include "economy/RUSShop.h"
#include "theme/ThemeButton.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

namespace uitest {
namespace {

using game::StackManager;

class AffordanceTest : public UiTest {
 protected:
  AffordanceTest() { realPlayField = true; }
  void StartPlaying() {
    StartAtMenu();
    Click("btn-classic", Stack().mainMenu.Get());
    Settle();
    ASSERT_NE(Stack().gamePlayScreen.Get(), nullptr);
  }
  game::CurrencyManager& Coins() { return *game::CurrencyManager::Instance(); }
  void SetBalance(int coins) {
    Coins().AddCoinBalance(coins - Coins().GetCoinBalance());
    Frames(1);
  }
  // The button's own group: its alpha is the whole button's.
  float Alpha(GameObject* button) {
    auto* g = button ? button->GetComponent<platform::CanvasGroup>() : nullptr;
    return g ? g->alpha : -1.f;
  }
  GameObject* Hint(const char* name) { return Stack().gamePlayScreen->FindInChildren(name); }
  GameObject* MissingLine() { return Stack().shopScreen->FindInChildren("txt-shop-missing"); }
};

TEST_F(AffordanceTest, HintButtonsDimWhileTheBalanceIsShortAndBrightenWhenCoinsArrive) {
  StartPlaying();
  struct Case {
    int balance;
    bool undo, shuffle, clear;  // affordable
  };
  // Prices 1, 5, 10: each edge on both sides, down and back up.
  for (const Case& c : {Case{15, true, true, true}, Case{10, true, true, true}, Case{9, true, true, false},
                        Case{5, true, true, false}, Case{4, true, false, false}, Case{0, false, false, false},
                        Case{1, true, false, false}, Case{10, true, true, true}}) {
    SetBalance(c.balance);
    EXPECT_EQ(Alpha(Hint("btn-undo")) == 1.f, c.undo) << c.balance;
    EXPECT_EQ(Alpha(Hint("btn-shuffle")) == 1.f, c.shuffle) << c.balance;
    EXPECT_EQ(Alpha(Hint("btn-clear-field")) == 1.f, c.clear) << c.balance;
  }
}

TEST_F(AffordanceTest, RescueCoinsAndThemeUnlockFollowTheBalanceToo) {
  StartPlaying();
  GameObject* rescue = Stack().recueScreen->FindInChildren("btn-rescue-coins");
  game::ExtentionMethods::Activate(Stack().recueScreen.Get());
  Settle();
  SetBalance(199);
  EXPECT_LT(Alpha(rescue), 1.f);
  SetBalance(200);
  EXPECT_EQ(Alpha(rescue), 1.f);
  game::ExtentionMethods::Deactivate(Stack().recueScreen.Get());
  Settle();

  // The theme list's locked entries: dimmed below their own price, each at its own edge.
  SetBalance(0);
  game::ExtentionMethods::Activate(Stack().selectThemeScreen.Get());
  Settle();
  std::vector<GameObject*> unlocks;
  std::vector<int> prices;
  GameObject* list = Stack().selectThemeScreen->FindInChildren("Themes");
  ASSERT_NE(list, nullptr);
  for (GameObject* entry : list->Children()) {
    GameObject* unlock = entry->FindInChildren("btn-unlock");
    if (!unlock || !unlock->ActiveInHierarchy()) continue;
    unlocks.push_back(unlock);
    prices.push_back(entry->GetComponent<game::ThemeButton>()->currentSelectedTheme.unlockCost);
  }
  ASSERT_GE(unlocks.size(), 2u);
  for (GameObject* u : unlocks) EXPECT_LT(Alpha(u), 1.f);
  SetBalance(prices[0]);
  EXPECT_EQ(Alpha(unlocks[0]), 1.f);
  for (size_t i = 1; i < unlocks.size(); ++i) EXPECT_EQ(Alpha(unlocks[i]) == 1.f, prices[i] <= prices[0]) << i;
}

TEST_F(AffordanceTest, TheShopSaysHowManyCoinsThePurchaseMissesAndNothingWhenOpenedForNone) {
  StartPlaying();
  SetBalance(3);
  Settle();
  Click(Hint("btn-clear-field"));  // 10 coins
  Settle();
  ASSERT_TRUE(Shown(&StackManager::shopScreen));
  EXPECT_EQ(Coins().GetCoinBalance(), 3);
  ASSERT_TRUE(MissingLine()->ActiveInHierarchy());
  EXPECT_EQ(MissingLine()->GetComponent<platform::Text>()->GetText(), game::RUSShop::MissingTextOf(7));
  EXPECT_NE(game::RUSShop::MissingTextOf(7).find('7'), std::string::npos);
  // Coins that arrive while it is open count down the line, and cover it at last.
  SetBalance(8);
  EXPECT_EQ(MissingLine()->GetComponent<platform::Text>()->GetText(), game::RUSShop::MissingTextOf(2));
  SetBalance(10);
  EXPECT_FALSE(MissingLine()->ActiveInHierarchy());
  game::ExtentionMethods::Deactivate(Stack().shopScreen.Get());
  Settle();

  // Opened from the coin balance: no purchase, no line.
  SetBalance(0);
  GameObject* pill = Stack().gamePlayScreen->FindInChildren("Coins");
  Click(pill);
  Settle();
  ASSERT_TRUE(Shown(&StackManager::shopScreen));
  EXPECT_FALSE(MissingLine()->ActiveInHierarchy());
}

}  // namespace
}  // namespace uitest
