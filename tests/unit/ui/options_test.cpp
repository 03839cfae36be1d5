// The option panel, the settings screen and its three switches.
#include "unit/ui/UiFixture.h"

#include "audio/AudioManager.h"
#include "audio/VibrationManager.h"
#include "platform/ui/Graphic.h"

namespace uitest {
namespace {

using game::ExtentionMethods;
using game::StackManager;
using Names = std::vector<std::string>;

// Presses buttons on the main menu and the settings screen and checks what each press leaves
// behind: the screen stack, the clips played, the links opened, the stored keys and the switch
// pictures. Gated presses need the input gate open, so Settle runs between them. Sounds empties
// the recording, so a call before a press limits the next check to that press. The sound and music
// keys store 1 for off, while the vibration key stores 0 for off.
class OptionsTest : public UiTest {
 protected:
  GameObject* Menu() { return Stack().mainMenu.Get(); }
  GameObject* SettingsScreen() { return Stack().settingsScreen.Get(); }
  void OpenSettings() {
    Click("btn-settings", Menu());
    Settle();
  }
  // Reads the picture actually shown in the row, so a switch that changes its stored value without
  // redrawing fails the test.
  platform::Sprite SwitchPicture(const char* row) {
    return Find(row, SettingsScreen())->FindChild("switch")->GetComponent<platform::Image>()->sprite;
  }
  platform::Sprite Sprite(const char* path) { return app::kit::LoadSprite(Scene(), path); }
};

TEST_F(OptionsTest, TheOptionRowOpensItsScreensAndLinks) {
  StartAtMenu();
  OpenSettings();
  EXPECT_EQ(StackNames(), (Names{"MainScreen", "Settings"}));
  ExtentionMethods::Deactivate(SettingsScreen());
  Settle();
  Click("btn-shop", Menu());
  Settle();
  EXPECT_TRUE(Shown(&StackManager::shopScreen));
  ExtentionMethods::Deactivate(Stack().shopScreen.Get());
  Settle();
  // The theme list is not there yet: the button only clicks.
  Sounds();
  Click("btn-theme", Menu());
  EXPECT_EQ(Sounds(), Names{"click"});
  Settle();

  Click("btn-rate", Menu());
  EXPECT_EQ(links.opened, Names{app::kReviewUrlAndroid});
  Settle();
  // The services hold a pointer to this object, so the change takes effect on the running engine.
  network.reachable = false;
  Click("btn-rate", Menu());  // without network: only the click
  // The list of links grows over the whole test, so a size still at 1 means the second press
  // opened nothing.
  EXPECT_EQ(links.opened.size(), 1u);
  EXPECT_EQ(Sounds(), (Names{"click", "click"}));
}

TEST_F(OptionsTest, MessagesAndShareOnlyClickAndCloseTheGate) {
  StartAtMenu();
  for (const char* name : {"btn-messages", "btn-share"}) {
    Sounds();
    Click(name, Menu());
    EXPECT_EQ(Sounds(), Names{"click"}) << name;
    // Read before any frame runs: the press itself closes the gate, and the Settle below opens it
    // for the next button.
    EXPECT_FALSE(game::InputManager::isTouchAvailable);
    EXPECT_EQ(StackNames(), Names{"MainScreen"});
    Settle();
  }
}

TEST_F(OptionsTest, TheUngatedLanguageButtonOpensTheListOnceOnADoubleTap) {
  StartAtMenu();
  Click("btn-language", Menu());
  // No frame runs between the two presses and no gate blocks the second, yet the screen is on the
  // stack just once.
  Click("btn-language", Menu());
  EXPECT_EQ(StackNames(), (Names{"MainScreen", "SelectLanguage"}));
  EXPECT_TRUE(game::InputManager::isTouchAvailable);  // not gated
}

TEST_F(OptionsTest, LanguageFromTheSettingsReplacesThemAndBackReturnsToTheMenu) {
  StartAtMenu();
  OpenSettings();
  Click("btn-language", SettingsScreen());
  Settle();
  // Settings has left the stack, which is why the back press below lands on the menu and not on
  // the settings.
  EXPECT_EQ(StackNames(), (Names{"MainScreen", "SelectLanguage"}));
  EXPECT_FALSE(Shown(&StackManager::settingsScreen));
  Back();
  Settle();
  EXPECT_EQ(StackNames(), Names{"MainScreen"});
}

TEST_F(OptionsTest, RateFromTheSettingsOpensThePromptOverThemAndPrivacyOpensThePage) {
  StartAtMenu();
  GameObject* prompt = Stack().rateScreen.Get();
  ASSERT_NE(prompt, nullptr);
  OpenSettings();
  Click("btn-rate", SettingsScreen());
  Settle();
  EXPECT_EQ(StackNames(), (Names{"MainScreen", "Settings", "RateScreen"}));
  EXPECT_TRUE(prompt->ActiveSelf());
  Click("btn-close", prompt);
  // The prompt leaves the stack within the press, with no frame needed, and the settings stay open
  // beneath it.
  EXPECT_EQ(StackNames(), (Names{"MainScreen", "Settings"}));
  EXPECT_TRUE(Shown(&StackManager::settingsScreen));

  Sounds();
  Click("btn-privacy", SettingsScreen());
  Settle();
  EXPECT_EQ(links.opened, Names{app::kPrivacyPolicyUrl});
  EXPECT_TRUE(Sounds().empty());  // no click on this one
  // Opening the page also closes the settings, so they are opened again below to try their own
  // close button.
  EXPECT_EQ(StackNames(), Names{"MainScreen"});

  OpenSettings();
  Click("btn-close", SettingsScreen());
  Settle();
  EXPECT_EQ(StackNames(), Names{"MainScreen"});
}

TEST_F(OptionsTest, FreshInstallHasEverySwitchOnWithoutStoringAKey) {
  StartAtMenu();
  OpenSettings();
  EXPECT_TRUE(game::AudioManager::Instance()->isSoundEnabled);
  EXPECT_TRUE(game::AudioManager::Instance()->isMusicEnabled);
  EXPECT_TRUE(game::VibrationManager::Instance()->isVibroEnabled);
  for (const char* row : {"btn-sound", "btn-music", "btn-vibration"}) EXPECT_EQ(SwitchPicture(row), Sprite("ui/toggle-on"));
  // Being on is the default for an absent key; opening the screen must not write that default
  // back.
  for (const char* key : {"isSoundEnabled", "isMusicEnabled", "isVibroEnabled"}) EXPECT_FALSE(Prefs().HasKey(key));
}

TEST_F(OptionsTest, SoundOffClicksFirstAndIsStoredInverted) {
  StartAtMenu();
  OpenSettings();
  Sounds();
  Click("btn-sound", SettingsScreen());
  EXPECT_EQ(Sounds(), Names{"click"});  // the click comes before the switch goes off
  // The fallback of -1 tells a missing key from a stored 0 or 1. Here 1 means the sound is off,
  // and the second press stores 0.
  EXPECT_EQ(Prefs().GetInt("isSoundEnabled", -1), 1);
  EXPECT_EQ(SwitchPicture("btn-sound"), Sprite("ui/toggle-off"));
  EXPECT_EQ(Find("btn-sound", SettingsScreen())->FindInChildren("icon")->GetComponent<platform::Image>()->sprite,
            Sprite("icons/sound-off"));
  Settle();
  Click("btn-sound", SettingsScreen());
  EXPECT_TRUE(Sounds().empty());  // switching back on is silent
  EXPECT_EQ(Prefs().GetInt("isSoundEnabled", -1), 0);

  Settle();
  Click("btn-music", SettingsScreen());
  EXPECT_EQ(Prefs().GetInt("isMusicEnabled", -1), 1);
  EXPECT_EQ(SwitchPicture("btn-music"), Sprite("ui/toggle-off"));
  Settle();
  Click("btn-vibration", SettingsScreen());
  // Unlike the two keys above, this one is not inverted: 0 means off.
  EXPECT_EQ(Prefs().GetInt("isVibroEnabled", -1), 0);
  EXPECT_EQ(SwitchPicture("btn-vibration"), Sprite("ui/toggle-off"));
}

TEST_F(OptionsTest, StoredSwitchesShowWhenTheSettingsOpen) {
  // The values go in before the scene is built. The music key stays absent, so its switch must
  // show on beside the two that are off.
  Start([](Engine& e) {
    e.GetServices().prefs->SetInt("isSoundEnabled", 1);
    e.GetServices().prefs->SetInt("isVibroEnabled", 0);
  });
  // The same wait as in StartAtMenu, which takes no callback and so cannot be used here.
  Seconds(4.2);
  OpenSettings();
  EXPECT_FALSE(game::AudioManager::Instance()->isSoundEnabled);
  EXPECT_EQ(SwitchPicture("btn-sound"), Sprite("ui/toggle-off"));
  EXPECT_EQ(SwitchPicture("btn-music"), Sprite("ui/toggle-on"));
  EXPECT_EQ(SwitchPicture("btn-vibration"), Sprite("ui/toggle-off"));
  // Sound is off: no press clicks.
  Sounds();
  Click("btn-close", SettingsScreen());
  EXPECT_TRUE(Sounds().empty());
}

TEST_F(OptionsTest, PurchaseResultsCloseWithOkAndClose) {
  StartAtMenu();
  // Pointers to members let one loop body open, press and check both screens, each with both
  // buttons: four passes in all.
  for (auto screen : {&StackManager::purchaseSuccessScreen, &StackManager::purchaseFailScreen}) {
    for (const char* button : {"btn-ok", "btn-close"}) {
      ExtentionMethods::Activate((Stack().*screen).Get());
      Settle();
      Sounds();
      Click(button, (Stack().*screen).Get());
      // The close button plays one click and the OK button none. The clips from opening the screen
      // were drained before the press.
      EXPECT_EQ(Sounds().size(), std::string(button) == "btn-close" ? 1u : 0u) << button;
      Settle();
      EXPECT_FALSE(Shown(screen));
      // Each pass must leave the menu alone on the stack, as the next one starts from there.
      EXPECT_EQ(StackNames(), Names{"MainScreen"});
    }
  }
}

}  // namespace
}  // namespace uitest
