// Coins: the stored balance, refused charges, and the coin labels' counting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "economy/CoinBalance.h"
#include "economy/CurrencyManager.h"
#include "platform/services/StandaloneServices.h"
#include "platform/PreferenceStore.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "platform/ui/Graphic.h"
#include "save/PrefKeys.h"

using namespace platform;
using game::CoinBalance;
using game::CurrencyManager;

namespace {

class CoinsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prefs.Open(":memory:");
    services.prefs = &prefs;
  }
  CurrencyManager* MakeManager() {
    return scene.CreateObject("Coins")->AddComponent<CurrencyManager>();
  }
  // A label with its counter; returns the values it shows on each frame until it settles.
  std::pair<CoinBalance*, Text*> MakeLabel() {
    GameObject* o = scene.CreateObject("CoinLabel");
    Text* t = o->AddComponent<Text>();
    o->SetActive(false);
    auto* cb = o->AddComponent<CoinBalance>();
    cb->txtCoinBalance = t;
    o->SetActive(true);
    return {cb, t};
  }
  std::vector<std::string> Frames(Text* t, int n) {
    std::vector<std::string> seen;
    for (int i = 0; i < n; ++i) {
      scene.Tick();
      seen.push_back(t->GetText());
    }
    return seen;
  }
  PreferenceStore prefs;
  StandaloneServices standalone;  // every service; the fixture replaces a few
  Services services = standalone.Get();
  Scene scene{&services};
};

TEST_F(CoinsTest, NewPlayerHasFifteenAndNothingIsStoredUntilAChange) {
  CurrencyManager* m = MakeManager();
  EXPECT_EQ(m->GetCoinBalance(), 15);
  EXPECT_FALSE(prefs.HasKey(save::keys::CoinBalance.name));
  m->AddCoinBalance(0);  // even zero stores the balance
  EXPECT_EQ(prefs.GetInt(save::keys::CoinBalance.name, -1), 15);
}

TEST_F(CoinsTest, ChargesSucceedOnlyWhenCovered) {
  prefs.SetInt(save::keys::CoinBalance.name, 4);
  CurrencyManager* m = MakeManager();
  int events = 0;
  auto id = CurrencyManager::OnCoinBalanceUpdated.Add([&](int) { ++events; });
  EXPECT_FALSE(m->deductBalance(5));
  EXPECT_EQ(m->GetCoinBalance(), 4);
  EXPECT_EQ(prefs.GetInt(save::keys::CoinBalance.name), 4);
  EXPECT_EQ(events, 0);
  m->AddCoinBalance(1);
  EXPECT_TRUE(m->deductBalance(5));
  EXPECT_EQ(m->GetCoinBalance(), 0);
  EXPECT_EQ(prefs.GetInt(save::keys::CoinBalance.name, -1), 0);
  EXPECT_EQ(events, 2);
  m->AddCoinBalance(-3);  // any amount is accepted
  EXPECT_EQ(m->GetCoinBalance(), -3);
  CurrencyManager::OnCoinBalanceUpdated.Remove(id);
}

// A stored balance anywhere in the 32-bit range is held within the balance's bounds: no sum
// on it overflows, and a charge from a balance below it never succeeds.
TEST_F(CoinsTest, BalancesAtTheEdgesStayBoundedAndPayOnlyWhatTheyCover) {
  constexpr int kMax = CurrencyManager::kMaxBalance, kMin = CurrencyManager::kMinBalance;
  struct Case {
    int stored;
    int charge;
    bool paid;
    int afterCharge;
    int add;
    int afterAdd;
  } cases[] = {
      {INT32_MIN, 150, false, kMin, -1, kMin},
      {-1, 150, false, -1, INT32_MIN, kMin},
      {149, 150, false, 149, 1, 150},
      {150, 150, true, 0, 0, 0},
      {INT32_MAX, 150, true, kMax - 150, INT32_MAX, kMax},
      {0, INT32_MIN, true, kMax, 1, kMax},  // a negative charge adds, within the bound
  };
  for (const Case& k : cases) {
    prefs.SetInt(save::keys::CoinBalance.name, k.stored);
    CurrencyManager* m = MakeManager();
    EXPECT_EQ(m->deductBalance(k.charge), k.paid) << k.stored;
    EXPECT_EQ(m->GetCoinBalance(), k.afterCharge) << k.stored;
    m->AddCoinBalance(k.add);
    EXPECT_EQ(m->GetCoinBalance(), k.afterAdd) << k.stored;
    EXPECT_EQ(prefs.GetInt(save::keys::CoinBalance.name), k.afterAdd) << k.stored;
    scene.Destroy(m->gameObject());
    scene.Tick();
  }
}

TEST_F(CoinsTest, LabelCountsToTheNewBalance) {
  CurrencyManager* m = MakeManager();
  auto [label, text] = MakeLabel();
  EXPECT_EQ(text->GetText(), "15");
  // 15 -> 25: the step is 0, so 15 shows for 14 frames, then 25.
  m->AddCoinBalance(10);
  EXPECT_EQ(text->GetText(), "15");
  std::vector<std::string> seen = Frames(text, 15);
  EXPECT_EQ(seen.front(), "15");
  EXPECT_EQ(seen[12], "15");
  EXPECT_EQ(seen.back(), "25");
  // 0 -> 200: 13, 26, ..., 182, then 200.
  m->deductBalance(25);
  Frames(text, 15);
  EXPECT_EQ(text->GetText(), "0");
  m->AddCoinBalance(200);
  EXPECT_EQ(text->GetText(), "13");  // the first step shows at once
  seen = Frames(text, 14);
  EXPECT_EQ(seen[0], "26");
  EXPECT_EQ(seen[12], "182");
  EXPECT_EQ(seen[13], "200");
}

TEST_F(CoinsTest, HiddenLabelCatchesUpWhenShownAndPlaceholderCountsFromZero) {
  CurrencyManager* m = MakeManager();
  auto [label, text] = MakeLabel();
  label->gameObject()->SetActive(false);
  m->AddCoinBalance(30);
  Frames(text, 20);
  EXPECT_EQ(text->GetText(), "15");  // not following while hidden
  label->gameObject()->SetActive(true);
  EXPECT_EQ(text->GetText(), "45");  // shown at once, without counting
  text->SetText("Coins");            // a placeholder that is not a number
  m->AddCoinBalance(150);
  EXPECT_EQ(text->GetText(), "13");  // counted from 0 in steps of 195 / 15
}

}  // namespace
