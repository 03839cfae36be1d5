// The language screen ("SelectLanguage"): a two-column list of the available languages, each
// a button with its flag and its own name, the current one first with a check mark. The
// entries are made at run time from the "LanguageButton" prefab.
#include "app/Kit.h"
#include "app/screens/Screens.h"
#include "localization/LanguageButton.h"
#include "localization/SelectLanguage.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "platform/ui/Button.h"
#include "platform/Services.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Layout.h"

namespace app::screens {

using namespace app::kit;
using platform::Image;
using platform::Text;

namespace {
constexpr Vec2 kEntrySize{262, 88};

GameObject* BuildLanguageEntry(Scene& scene) {
  GameObject* o = scene.CreateObject("LanguageButton");
  o->SetRect(anchor::TopLeft, anchor::TopLeft, {0, 0}, kEntrySize);
  Image* face = AddSliced(o, "ui/button-blue", Color::White(), kEntrySize.y / 110.f);
  face->raycastTarget = true;
  face->minHitSize = {kMinTouch, kMinTouch};  // the rows' gap leaves room for it
  auto* button = o->AddComponent<platform::Button>();
  button->pressedColor = {0.86f, 0.86f, 0.9f, 1};
  auto* entry = o->AddComponent<game::LanguageButton>();
  entry->btnLanguage = button;

  GameObject* flag = Rect(o, "flag", anchor::Left, anchor::Center, {18 + 33, 3}, {66, 44});
  entry->FlagImage = AddImage(flag, "flags/en");
  entry->FlagImage->preserveAspect = true;
  GameObject* name = Fill(o, "txt-language", 98, 8, 14, 4);
  entry->txtLanguageName = AddText(name, "", 30, colors::TextLight, true, platform::HAlign::Left);
  entry->txtLanguageName->wrap = false;
  entry->txtLanguageName->minFontSize = 20;
  entry->txtLanguageName->shadowColor = colors::Shadow;
  entry->txtLanguageName->shadowOffset = {0, -2};

  // The check mark sits on the flag's lower right corner, like a badge.
  GameObject* check = Rect(flag, "check", anchor::BottomRight, anchor::Center, {-2, 4}, {36, 36});
  AddImage(check, "ui/check")->preserveAspect = true;
  check->SetActive(false);
  entry->checkMarkImage = check;
  return o;
}
}  // namespace

void RegisterScreenPrefabs(Scene& scene) {
  scene.GetServices().resources->RegisterPrefab(std::string(kLanguageButtonPrefab), BuildLanguageEntry);
  RegisterThemeButtonPrefab(scene);
}

GameObject* BuildSelectLanguage(Scene& scene, GameObject* canvas) {
  Dialog d = MakeDialog(scene, canvas, "SelectLanguage", "txt-select-language", {620, 780});
  auto* screen = d.root->AddComponent<game::SelectLanguage>();
  OnClick(d.close, [screen] { screen->OnCloseButtonPressed(); });
  GameObject* list = Fill(d.body, "Languages", -14, 0, -14, 16);
  auto* grid = list->AddComponent<platform::GridLayoutGroup>();
  grid->cellSize = kEntrySize;
  grid->spacing = {16, 14};
  grid->columnCount = 2;
  grid->centerContent = true;
  screen->langaugeSelectionContent = list;
  screen->LangaugeButtonTemplate = std::string(kLanguageButtonPrefab);
  return d.root;
}

}  // namespace app::screens
