// The start-up language, the string-table fallbacks and the language screen.
#include "unit/ui/UiFixture.h"

#include "localization/LanguageButton.h"
#include "localization/LocalizationManager.h"

namespace uitest {
namespace {

using game::LocalizationManager;

// Checks which language code and string table are in force once the scene is built, and how the
// language screen lists and switches them. A test sets deviceLanguage or stores a code before the
// scene is built, then compares the current code and one translated title. The screen tests
// activate the language screen, run two frames so that its entries exist, and read their order and
// check marks.
class LanguageTest : public UiTest {
 protected:
  LocalizationManager& Texts() { return *LocalizationManager::Instance(); }
  // One tag stands for the whole table; when it is missing, the placeholder makes the comparison
  // fail with a readable value.
  std::string Title() { return Texts().GetLocalizedTextForTag("txt-settings").value_or("<none>"); }
  // The entries of the language list in list order, after the screen has started.
  std::vector<GameObject*> Entries() {
    GameObject* list = Find("Languages", Stack().selectLanguageScreen.Get());
    return list->Children();
  }
  bool Checked(GameObject* entry) { return entry->GetComponent<game::LanguageButton>()->checkMarkImage->ActiveSelf(); }
};

// No Start here: the mapping is a static function that needs no engine. Swiss German shares DE
// with German, while Chinese and an empty name come out as EN.
TEST_F(LanguageTest, DeviceLanguageNamesMapToCodes) {
  const std::pair<const char*, const char*> cases[] = {
      {"Portuguese (Brazil)", "PT"}, {"Chinese", "EN"}, {"German", "DE"},  {"Swiss German", "DE"},
      {"Turkish", "TR"},             {"Korean", "KO"},  {"", "EN"},        {"English (UK)", "EN"},
  };
  for (auto [name, code] : cases) EXPECT_EQ(LocalizationManager::CodeForLanguageName(name), code) << name;
}

TEST_F(LanguageTest, TheDeviceLanguageLoadsItsTable) {
  deviceLanguage = "Portuguese";
  Start();
  EXPECT_EQ(Texts().getCurrentLanguageCode(), "PT");
  EXPECT_EQ(Title(), "Configurações");
}

TEST_F(LanguageTest, APickedLanguageWinsOverTheDeviceLanguageAtStart) {
  deviceLanguage = "German";
  // The callback runs after the language service is in place but before the scene is built, so
  // German and the stored SV compete at start-up.
  Start([](Engine& e) { e.GetServices().prefs->SetString("currentLangCode", "SV"); });
  EXPECT_EQ(Texts().getCurrentLanguageCode(), "SV");
  EXPECT_EQ(Title(), "Inställningar");
}

TEST_F(LanguageTest, UnusableTablesFallBackToEnglishWithAnErrorLine) {
  struct Case {
    const char* name;
    std::optional<std::string> table;
  };
  const Case cases[] = {
      {"missing", std::nullopt},
      {"not well-formed", std::string("<Resources><string name=\"txt-settings\" text=\"Einst")},
      {"no Resources root", std::string("<Strings><string name=\"txt-settings\" text=\"Einstellungen\"/></Strings>")},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    deviceLanguage = "German";
    // The log grows over all the Starts of one test; without this, an error line from one
    // malformed table could satisfy the check for the next.
    log.clear();
    Start([&](Engine& e) { e.GetServices().resources->OverrideText("strings-de.xml", k.table); });
    EXPECT_EQ(Texts().getCurrentLanguageCode(), "DE");  // the code still becomes current
    EXPECT_EQ(Title(), "Settings");
    if (k.table) {
      EXPECT_TRUE(Logged("strings-de"));
    }
    // Otherwise the next Start would construct its engine while this one is still alive.
    engine.reset();
  }
}

TEST_F(LanguageTest, TheListPutsTheCurrentLanguageFirstWithTheCheckMark) {
  deviceLanguage = "Russian";
  StartAtMenu();
  game::ExtentionMethods::Activate(Stack().selectLanguageScreen.Get());
  Frames(2);  // the screen starts, then its entries
  std::vector<GameObject*> entries = Entries();
  ASSERT_EQ(entries.size(), 11u);
  EXPECT_EQ(entries[0]->Name(), "btn-Русский");
  EXPECT_TRUE(Checked(entries[0]));
  for (size_t i = 1; i < entries.size(); ++i) EXPECT_FALSE(Checked(entries[i])) << entries[i]->Name();
  EXPECT_EQ(entries[1]->Name(), "btn-English");  // the others keep the list's order

  // Picking a language makes it current, stores it, and moves it first.
  Settle();
  Sounds();
  Click(Find("btn-Deutsch", Stack().selectLanguageScreen.Get()));
  EXPECT_EQ(Texts().getCurrentLanguageCode(), "DE");
  EXPECT_EQ(Prefs().GetString("currentLangCode"), "DE");
  EXPECT_EQ(Sounds(), std::vector<std::string>{"click"});
  // Entries returns a copy, so the old vector still holds the order from before the pick.
  entries = Entries();
  EXPECT_EQ(entries[0]->Name(), "btn-Deutsch");
  EXPECT_TRUE(Checked(entries[0]));
  EXPECT_FALSE(Checked(Find("btn-Русский", Stack().selectLanguageScreen.Get())));
  // Labels on screen follow at once.
  EXPECT_EQ(Find("txt-title", Stack().selectLanguageScreen.Get())->GetComponent<platform::Text>()->GetText(),
            "Wähle eine Sprache");
}

TEST_F(LanguageTest, ACodeInAnotherCaseLoadsTheTableButChecksNoEntry) {
  StartAtMenu();
  // Set before the screen starts: ru finds the Russian table, yet no entry takes it for its own
  // code.
  Texts().SetLanguage("ru");
  EXPECT_EQ(Title(), "Настройки");
  game::ExtentionMethods::Activate(Stack().selectLanguageScreen.Get());
  Frames(2);
  for (GameObject* e : Entries()) EXPECT_FALSE(Checked(e)) << e->Name();
}

}  // namespace
}  // namespace uitest
