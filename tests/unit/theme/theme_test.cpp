// Themes: the first-start choice, the stored choice, the theme screen's entries, buying and
// selecting, the colour listeners, the theme-button hint, and faulty theme data.
#include "unit/ui/UiFixture.h"

#include <functional>

#include "core/Block.h"
#include "core/GamePlay.h"
#include "economy/AttemptsCounter.h"
#include "economy/CurrencyManager.h"
#include "platform/Input.h"
#include "platform/Services.h"
#include "theme/ThemeButton.h"
#include "theme/ThemeButtonAnimator.h"
#include "theme/ThemeManager.h"
#include "theme/UIColorTag.h"

namespace uitest {
namespace {

using game::ThemeButton;
using game::ThemeManager;

// Tag tables that borrow a drawn theme's blocks.
std::string Tables(const std::string& blocks, const std::string& score, int tags = 9) {
  // The one colour is "score" and the sprites are tagged 1 to `tags`, each pointing at the picture
  // of the same number under blocks/. A count below 9 drops the highest tags: with 8 the table
  // ends at "8" and has no "9", which makes a theme incomplete.
  std::string x = "<UITheme><Colors><Color tagName=\"score\" value=\"" + score + "\"/></Colors><Sprites>";
  for (int t = 1; t <= tags; ++t)
    x += "<Sprite tagName=\"" + std::to_string(t) + "\" path=\"blocks/" + blocks + "/" + std::to_string(t) + "\"/>";
  return x + "</Sprites></UITheme>";
}

// The tables' path is built from the name, so "A1" refers to "UIThemes/TA1". A new entry therefore
// needs an override under that path in StartWith. A status of 1 makes the theme free, while 0
// leaves it locked at `cost`.
std::string Entry(const std::string& name, bool enabled, int status, int cost) {
  return "<ThemeConfig themeName=\"" + name + "\" isEnabled=\"" + (enabled ? "true" : "false") +
         "\" demoSprite=\"blocks/Theme1_Classic/1\" uiTheme=\"UIThemes/T" + name + "\" defaultStatus=\"" +
         std::to_string(status) + "\" unlockCost=\"" + std::to_string(cost) + "\"/>";
}

// A (free), B (paid, 40), C (free), D (free, disabled); the first start picks C.
std::string Settings(int defaultTheme = 1, const std::string& extra = "") {
  // defaultTheme is a zero-based index into the free, enabled entries rather than into the whole
  // list: 0 gives A1 and 1 gives C3, as B2 is paid and D4 disabled. `extra` goes last so that
  // added entries don't shift those indexes.
  return "<UIThemeSettings useUIThemes=\"true\" defaultTheme=\"" + std::to_string(defaultTheme) + "\">" +
         Entry("A1", true, 1, 0) + Entry("B2", true, 0, 40) + Entry("C3", true, 1, 0) + Entry("D4", false, 1, 0) + extra +
         "</UIThemeSettings>";
}

// Runs the game on small made-up theme data and drives the theme screen through its buttons. A
// test calls StartWith before any other helper, since they reach into the running scene. Tests
// that loop over cases call StartWith and TearDown themselves for each case, and the framework
// then calls TearDown once more, so it has to bear running twice.
class ThemeTest : public UiTest {
 protected:
  // Starts at the main menu on the given settings; `prepare` may write the store first.
  void StartWith(std::optional<std::string> settings, std::function<void(Engine&)> prepare = {}) {
    // The overrides go in from the start callback so that they are in place when the game loads
    // its themes. Passing nullopt as the settings makes the asset count as missing.
    Start([&](Engine& e) {
      auto& res = *e.GetServices().resources;
      res.OverrideText("UIThemeSettings", settings);
      res.OverrideText("UIThemes/TA1", Tables("Theme1_Classic", "#ffffff"));
      res.OverrideText("UIThemes/TB2", Tables("Theme2_Candy", "#ffe0f0"));
      res.OverrideText("UIThemes/TC3", Tables("Theme3_Neon", "#c0ffff"));
      res.OverrideText("UIThemes/TD4", Tables("Theme4_Wood", "#fff0dd"));
      res.OverrideText("UIThemes/TE5", Tables("Theme5_Ocean", "#ffffff", 8));  // lacks tag 9
      // These tables are complete, so the name without a digit is the one fault of that theme.
      res.OverrideText("UIThemes/TNoDigit", Tables("Theme5_Ocean", "#ffffff"));
      // Comes last, so a test may also replace one of the overrides above.
      if (prepare) prepare(e);
    });
    // Lets the splash run out. Subscribing after it means `changes` counts what the test itself
    // causes and not the theme choice made at the start.
    Seconds(4.2);
    changes = 0;
    sub = ThemeManager::OnThemeChangedEvent.Add([this](const std::string& n) {
      ++changes;
      lastChange = n;
    });
  }
  void TearDown() override {
    // The event is static and the handler captures this fixture, so it must be taken off before
    // the fixture goes away.
    ThemeManager::OnThemeChangedEvent.Remove(sub);
    UiTest::TearDown();
  }
  ThemeManager& Themes() { return *ThemeManager::Instance(); }
  // The default tells a name that was never stored from one stored as an empty string.
  std::string Stored() { return Prefs().GetString("currentThemeName", "<none>"); }
  void OpenScreen() {
    Click("btn-theme", Stack().mainMenu.Get());
    Seconds(0.5);
  }
  GameObject* List() { return Find("Themes", Stack().selectThemeScreen.Get()); }
  // Gives null for a theme that is not listed. Look does not check for that, so call it for listed
  // themes.
  ThemeButton* EntryOf(const std::string& name) {
    GameObject* o = Find(name, List());
    return o ? o->GetComponent<ThemeButton>() : nullptr;
  }
  // Keeps the order of the children, so comparing the result also checks the order of the entries
  // on screen.
  std::vector<std::string> Listed() {
    std::vector<std::string> names;
    for (GameObject* c : List()->Children()) names.push_back(c->Name());
    return names;
  }
  // Which of the entry's three buttons shows, and whether the border does.
  std::string Look(const std::string& name) {
    // The names are joined without choosing between them, so two buttons showing at once would
    // give "selectunlock" and fail the comparison. The current theme reads "active+border".
    ThemeButton* b = EntryOf(name);
    std::string s;
    if (b->btnSelect->ActiveSelf()) s += "select";
    if (b->btnUnlock->ActiveSelf()) s += "unlock";
    if (b->btnActive->ActiveSelf()) s += "active";
    if (b->imgBorder->ActiveSelf()) s += "+border";
    return s;
  }
  void Press(const std::string& name, const char* button) {
    // The button names repeat in the entries, so the search starts from the one entry.
    Click(button, Find(name, List()));
    Settle();
  }
  void SetCoins(int n) {
    auto* coins = game::CurrencyManager::Instance();
    // The balance is changed by a difference: from 100 coins, SetCoins(40) adds -60.
    coins->AddCoinBalance(n - coins->GetCoinBalance());
  }

  int changes = 0;
  std::string lastChange;
  platform::Event<std::string>::Id sub = 0;
};

TEST_F(ThemeTest, TheFirstStartCountsOnlyUsableFreeThemesAndStoresTheChoice) {
  // Index 1 tells the two ways of counting apart: among free usable themes it is C3, among all
  // entries it would be the paid B2.
  StartWith(Settings(1));
  EXPECT_EQ(Themes().GetCurrentThemeName(), "C3");
  EXPECT_EQ(Stored(), "C3");
  EXPECT_TRUE(Themes().hasInitialised);
  EXPECT_FALSE(Themes().uiThemeSettings.has_value());  // released
  EXPECT_EQ(Themes().GetThemeColorWithTag("score"), platform::Color::Hex(0xc0ffff));
  EXPECT_EQ(Themes().GetBlockSpriteWithTag("4")->path, "blocks/Theme3_Neon/4");
}

TEST_F(ThemeTest, AStoredNameWinsEvenForADisabledThemeWhichIsThenNotListed) {
  // Without the stored name, Settings(0) would start on A1, so D4 can come from nowhere but the
  // store.
  StartWith(Settings(0), [](Engine& e) { e.GetServices().prefs->SetString("currentThemeName", "D4"); });
  EXPECT_EQ(Themes().GetCurrentThemeName(), "D4");
  EXPECT_EQ(Themes().GetBlockSpriteWithTag("1")->path, "blocks/Theme4_Wood/1");
  OpenScreen();
  EXPECT_EQ(Listed(), (std::vector<std::string>{"A1", "B2", "C3"}));
  // No entry is the current one.
  EXPECT_EQ(Look("A1"), "select");
  EXPECT_EQ(Look("C3"), "select");
}

TEST_F(ThemeTest, TheScreenListsUsableThemesAndMarksEveryFreeOneUnlocked) {
  StartWith(Settings(0));
  // The unlock marks are written when the screen opens, not at the start. B2 gets none because it
  // is paid, D4 because it is disabled.
  EXPECT_FALSE(Prefs().HasKey("ThemeUnlockStatus_A1"));
  OpenScreen();
  EXPECT_EQ(Listed(), (std::vector<std::string>{"A1", "B2", "C3"}));
  EXPECT_EQ(Prefs().GetInt("ThemeUnlockStatus_A1"), 1);
  EXPECT_EQ(Prefs().GetInt("ThemeUnlockStatus_C3"), 1);
  EXPECT_FALSE(Prefs().HasKey("ThemeUnlockStatus_B2"));
  EXPECT_FALSE(Prefs().HasKey("ThemeUnlockStatus_D4"));
  EXPECT_EQ(Look("A1"), "active+border");
  EXPECT_EQ(Look("B2"), "unlock");
  EXPECT_EQ(Look("C3"), "select");
  ThemeButton* b = EntryOf("B2");
  EXPECT_FLOAT_EQ(b->imgBlockSample->color.a, 0.1f);
  EXPECT_EQ(b->txtThemeName->GetText(), "Theme-2");
  // The price is the unlockCost of 40 given to B2 in Settings.
  EXPECT_EQ(b->txtUnlockPrice->GetText(), "Unlock <sprite index=0> 40");
  EXPECT_FLOAT_EQ(EntryOf("C3")->imgBlockSample->color.a, 1.f);

  // A free theme's press selects it without charge; the old current entry gives way.
  const int coins = game::CurrencyManager::Instance()->GetCoinBalance();
  Press("C3", "btn-select");
  EXPECT_EQ(Themes().GetCurrentThemeName(), "C3");
  EXPECT_EQ(Stored(), "C3");
  EXPECT_EQ(Look("C3"), "active+border");
  EXPECT_EQ(Look("A1"), "select");
  EXPECT_EQ(game::CurrencyManager::Instance()->GetCoinBalance(), coins);
}

TEST_F(ThemeTest, BuyingTakesExactlyThePriceOrOpensTheShopAndChangesNothing) {
  struct Case {
    int coins;
    bool bought;
  };
  // The two sides of the price of 40: exactly enough, and one coin short.
  for (Case c : {Case{40, true}, Case{39, false}}) {
    SCOPED_TRACE(c.coins);
    StartWith(Settings(0));
    OpenScreen();
    SetCoins(c.coins);
    // The result is dropped here; the sounds that matter are read after the purchase.
    Sounds();
    Press("B2", "btn-unlock");
    EXPECT_EQ(Themes().GetCurrentThemeName(), c.bought ? "B2" : "A1");
    EXPECT_EQ(Stored(), c.bought ? "B2" : "A1");
    EXPECT_EQ(Prefs().HasKey("ThemeUnlockStatus_B2"), c.bought);
    // With -1 as the default, a missing key cannot pass for the stored balance of 0.
    EXPECT_EQ(Prefs().GetInt("coinBalance", -1), c.bought ? 0 : 39);
    EXPECT_EQ(changes, c.bought ? 1 : 0);
    EXPECT_EQ(Shown(&game::StackManager::shopScreen), !c.bought);
    EXPECT_EQ(Look("B2"), c.bought ? "active+border" : "unlock");
    EXPECT_EQ(Look("A1"), c.bought ? "select" : "active+border");
    if (c.bought) {
      EXPECT_FLOAT_EQ(EntryOf("B2")->imgBlockSample->color.a, 1.f);
      auto played = Sounds();
      EXPECT_NE(std::find(played.begin(), played.end(), "gameOver"), played.end());
      // Bought from the main menu: no play field, so no reward burst and nothing missing.
      EXPECT_FALSE(Logged("Cannot find instance"));
    }
    // Ends this case's game so that the next one starts from fresh state.
    TearDown();
  }
}

TEST_F(ThemeTest, PressingTheCurrentThemeRewritesItsNameAndRaisesTheEvent) {
  StartWith(Settings(0));
  OpenScreen();
  // Changes the store behind the manager's back, so finding "A1" there afterwards proves that the
  // press wrote it again, although the theme did not change.
  Prefs().SetString("currentThemeName", "somebody-else");
  Press("A1", "btn-active");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(lastChange, "A1");
  EXPECT_EQ(Stored(), "A1");
  EXPECT_EQ(Look("A1"), "active+border");
}

TEST_F(ThemeTest, TitlesShowTheFirstDigitOfTheName) {
  StartWith(Settings(0));
  // One digit is taken, not the whole number, so "Neon12" gives 1 and not 12. Zero counts as a
  // digit, which is why a name without one yields -1 rather than 0.
  const std::pair<const char*, const char*> cases[] = {
      {"Neon12", "Theme-1"}, {"Theme3_dark", "Theme-3"}, {"x0", "Theme-0"}, {"Theme7_Contrast", "Theme-7"}};
  for (auto [name, title] : cases) EXPECT_EQ(ThemeButton::TitleOf(name), title) << name;
  EXPECT_EQ(game::ThemeNumber("NoDigit"), -1);
}

TEST_F(ThemeTest, ColourListenersFollowTheThemeAtOnceAndOnEveryChange) {
  StartWith(Settings(0));
  GameObject* o = Scene().CreateObject("label", Stack().mainMenu.Get());
  auto* text = o->AddComponent<platform::Text>();
  auto* listener = o->AddComponent<game::UIFontColor>();
  listener->UIColorTag = "score";
  Frames(1);
  EXPECT_EQ(text->color, platform::Color::Hex(0xffffff));
  OpenScreen();
  Press("C3", "btn-select");
  EXPECT_EQ(text->color, platform::Color::Hex(0xc0ffff));
  // A tag the theme lacks leaves the widget's own colour.
  listener->UIColorTag = "no-such-tag";
  // A colour that no theme here uses, so any repaint on the switch to A1 would show.
  text->SetColor(platform::Color::Hex(0x123456));
  Press("A1", "btn-select");
  EXPECT_EQ(text->color, platform::Color::Hex(0x123456));
}

TEST_F(ThemeTest, ThePlayFieldTakesTheNewThemeWhenShownAgain) {
  // Must be set before StartWith, as the test needs a real GamePlay behind the classic button.
  realPlayField = true;
  StartWith(Settings(0));
  Click("btn-classic", Stack().mainMenu.Get());
  Seconds(1.5);
  GameObject* field = Stack().gamePlayScreen.Get();
  ASSERT_NE(field, nullptr);
  auto* gp = field->GetComponent<game::GamePlay>();
  gp->blockGrid[0]->ConvertToFilledBlock(7);  // a 2 x 2 square: tag 4
  EXPECT_EQ(gp->blockGrid[0]->blockImage->sprite->path, "blocks/Theme1_Classic/4");
  field->SetActive(false);  // hidden, as by the pause screen's home button
  // The manager drops its settings after the start, so they are loaded again. Find points into the
  // temporary result, which lives until the end of this statement and so outlasts the SetTheme
  // call.
  Themes().SetTheme(*game::LoadUIThemeSettings(Res(), Scene().GetServices().sprites, "UIThemeSettings", nullptr, nullptr)
                         ->Find("C3"));
  field->SetActive(true);
  Frames(1);
  // The same block keeps its tag 4, and its picture now comes from C3's tables.
  EXPECT_EQ(gp->blockGrid[0]->blockImage->sprite->path, "blocks/Theme3_Neon/4");
}

TEST_F(ThemeTest, TheHintRunsOnTheFirstAttemptUntilATouchAndNeverAgain) {
  StartWith(Settings(0), [](Engine& e) { e.GetServices().prefs->SetInt("attempts", 1); });
  Scene().CreateObject("AttemptsCounter")->AddComponent<game::AttemptsCounter>();
  GameObject* menu = Stack().mainMenu.Get();
  auto* hint = menu->GetComponent<game::ThemeButtonAnimator>();
  ASSERT_NE(hint, nullptr);
  // The splash showed the menu already: re-show it so the count of 1 is seen.
  game::ExtentionMethods::Deactivate(menu);
  Frames(1);
  menu->SetActive(true);
  Frames(1);
  ASSERT_TRUE(hint->Enabled());
  EXPECT_TRUE(hint->hand->ActiveSelf());
  Seconds(0.55);
  EXPECT_LT(hint->themeButton->color.r, 0.6f);  // the grey half of the pulse
  // Held for one frame and then released, which makes a single touch.
  Scene().GetServices().input->SetHeld(true);
  Frames(1);
  Scene().GetServices().input->SetHeld(false);
  EXPECT_FALSE(hint->Enabled());
  EXPECT_FALSE(hint->hand->ActiveSelf());
  // The touch came while the button was grey, so the hint has to put the colour back and not just
  // stop.
  EXPECT_EQ(hint->themeButton->color, platform::Color::White());
  EXPECT_EQ(Prefs().GetInt("themeButtonAnimated"), 1);
  menu->SetActive(false);
  Frames(1);
  menu->SetActive(true);
  Frames(1);
  EXPECT_FALSE(hint->Enabled());
}

TEST_F(ThemeTest, WithThemesSwitchedOffTheFallbackTablesServeAndNothingIsStored) {
  // A1 is free and enabled here, so it is the switch alone that keeps it from being chosen, stored
  // or listed.
  StartWith(std::string("<UIThemeSettings useUIThemes=\"false\">") + Entry("A1", true, 1, 0) + "</UIThemeSettings>");
  EXPECT_FALSE(Themes().UIThemeEnabled);
  EXPECT_EQ(Themes().GetCurrentThemeName(), "");
  EXPECT_EQ(Stored(), "<none>");
  EXPECT_EQ(Themes().GetBlockSpriteWithTag("3")->path, "blocks/Theme1_Classic/3");
  OpenScreen();
  EXPECT_TRUE(List()->Children().empty());
  EXPECT_FALSE(Logged(""));
}

// Faulty data: the game still starts on a sound theme, logs the fault, stores nothing wrong.
TEST_F(ThemeTest, FaultyThemeDataFallsBackToASoundTheme) {
  struct Case {
    const char* what;
    // Nullopt stands for an asset that is not there at all.
    std::optional<std::string> settings;
    const char* stored;  // before the start, or nullptr
    const char* current;
    const char* storedAfter;
    // A fragment that the log must contain, not the whole message.
    const char* logged;
  };
  // When the settings cannot be read there is no current theme and nothing is stored. Otherwise A1
  // steps in: index 5 is past the two free themes, A1 and C3. A stored name that cannot be used
  // stays in the store, whereas a first start stores the A1 it fell back to.
  const Case cases[] = {
      {"missing asset", std::nullopt, nullptr, "", "<none>", "is missing"},
      {"malformed asset", std::string("<UIThemeSettings><ThemeConfig"), nullptr, "", "<none>", "not valid XML"},
      {"default names no free theme", Settings(5), nullptr, "A1", "A1", "defaultTheme 5"},
      {"stored name of no theme", Settings(0), "Gone9", "A1", "Gone9", "Stored theme 'Gone9'"},
      {"theme without a tag", Settings(0, Entry("E5", true, 1, 0)), "E5", "A1", "E5", "no block sprite for tag '9'"},
      {"name without a digit", Settings(0, Entry("NoDigit", true, 1, 0)), nullptr, "A1", "A1", "no digit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartWith(c.settings, [&](Engine& e) {
      // With nullptr the key stays absent, so the case goes through the first-start choice.
      if (c.stored) e.GetServices().prefs->SetString("currentThemeName", c.stored);
    });
    EXPECT_EQ(Themes().GetCurrentThemeName(), c.current);
    EXPECT_EQ(Stored(), c.storedAfter);
    EXPECT_TRUE(Logged(c.logged));
    // Blocks always have pictures: the fallback tables are the classic ones.
    ASSERT_NE(Themes().GetBlockSpriteWithTag("9"), nullptr);
    OpenScreen();
    // The faulty entries must be left off the screen as well, or a player could select them.
    for (const std::string& name : Listed()) EXPECT_TRUE(name != "E5" && name != "NoDigit") << name;
    TearDown();
  }
}

}  // namespace
}  // namespace uitest
