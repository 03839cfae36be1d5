// The theme screen ("SelectTheme"): a column of theme entries, each a dark card with the
// theme's sample block (a lock over it while the theme is locked), its title, a strip of its
// blocks and one action: "btn-select", "btn-unlock" (the price with a coin) or "btn-active".
// The current theme's card wears a border in the theme's accent colour. The entries are made
// at run time from the "ThemeButton" prefab.
#include <cstdint>

#include "app/Kit.h"
#include "app/screens/Screens.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "economy/PriceTag.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Particles.h"
#include "theme/SelectTheme.h"
#include "theme/ThemeButton.h"
#include "theme/UIColorTag.h"

namespace app::screens {

using namespace app::kit;
using platform::Image;
using platform::Text;

namespace {
constexpr Vec2 kEntrySize{568, 104};
// Wide enough for every language's price ("Desbloquear (coin) 150") on one line at the legible
// size, so the column of prices reads alike.
constexpr Vec2 kActionSize{272, 76};
constexpr std::uint8_t kPriceGroup = 3;  // the prices share one size
constexpr int kEntries = 7;
constexpr float kEntryGap = 12;

Text* Caption(GameObject* button) {
  GameObject* label = button->FindChild("txt-label");
  return label ? label->GetComponent<Text>() : nullptr;
}

GameObject* BuildThemeEntry(Scene& scene) {
  GameObject* o = scene.CreateObject("ThemeButton");
  o->SetRect(anchor::TopLeft, anchor::TopLeft, {0, 0}, kEntrySize);
  auto* entry = o->AddComponent<game::ThemeButton>();

  // The border: a rounded plate a little larger than the card, in the current accent.
  GameObject* border = Rect(o, "img-border", anchor::Center, {0, 0}, {kEntrySize.x + 12, kEntrySize.y + 12});
  AddSliced(border, "ui/panel", Color::Hex(0xffc83d), 0.5f)->raycastTarget = false;
  auto* accent = border->AddComponent<game::UIImageColor>();
  accent->UIColorTag = "accent";
  border->SetActive(false);
  entry->imgBorder = border;

  GameObject* card = Fill(o, "Card");
  entry->imgBg = AddSliced(card, "ui/panel-dark", Color::White(), 0.5f);
  // The card takes touches but does nothing itself: only the action button acts, so a stray
  // tap on a locked theme's card never spends coins.
  entry->imgBg->raycastTarget = true;

  GameObject* sample = Rect(card, "img-sample", anchor::Left, anchor::Center, {16 + 38, 0}, {76, 76});
  entry->imgBlockSample = AddImage(sample, {});
  entry->imgBlockSample->preserveAspect = true;
  entry->imgBlockSample->raycastTarget = false;
  GameObject* lock = Rect(card, "img-lock", anchor::Left, anchor::Center, {16 + 38, 0}, {52, 52});
  AddImage(lock, "ui/lock")->raycastTarget = false;
  entry->lockIcon = lock;

  GameObject* title = Rect(card, "txt-theme", anchor::TopLeft, {108, -12}, {168, 46});
  entry->txtThemeName = AddText(title, "", 34, colors::TextLight, true, platform::HAlign::Left);
  entry->txtThemeName->wrap = false;
  entry->txtThemeName->minFontSize = 22;
  entry->txtThemeName->shadowColor = colors::Shadow;
  entry->txtThemeName->shadowOffset = {0, -2};

  // A strip of the theme's blocks under the title, drawn at the smallest size blocks get.
  GameObject* strip = Rect(card, "BlockStrip", anchor::BottomLeft, {108, 14}, {164, 26});
  auto* grid = strip->AddComponent<platform::GridLayoutGroup>();
  grid->cellSize = {24, 24};
  grid->spacing = {4, 0};
  grid->columnCount = 6;
  grid->centerContent = false;
  for (const char* tag : {"2", "3", "4", "6", "8", "9"}) {
    GameObject* b = Rect(strip, std::string("block-") + tag, anchor::TopLeft, {0, 0}, {24, 24});
    Image* img = AddImage(b, {});
    img->raycastTarget = false;
    entry->imgPalette.push_back(img);
    entry->paletteTags.push_back(tag);
  }

  const Vec2 actionAt{-14 - kActionSize.x / 2, 0};
  GameObject* select = TextButton(card, "btn-select", ButtonStyle::Blue, "txt-select", anchor::Right, actionAt, kActionSize);
  select->SetPivot({0.5f, 0.5f});
  GameObject* active = TextButton(card, "btn-active", ButtonStyle::Green, "txt-active", anchor::Right, actionAt,
                                  kActionSize, "icons/check");
  active->SetPivot({0.5f, 0.5f});
  GameObject* unlock = TextButton(card, "btn-unlock", ButtonStyle::Orange, "", anchor::Right, actionAt, kActionSize);
  unlock->SetPivot({0.5f, 0.5f});
  for (GameObject* b : {select, active, unlock}) {
    if (Text* t = Caption(b)) t->minFontSize = 18;
    OnClick(b, [entry] { entry->OnThemeButtonPressed(); });
    b->SetActive(false);
  }
  entry->btnSelect = select;
  entry->btnActive = active;
  entry->btnUnlock = unlock;
  // The price caption gets the whole face: "Desbloquear 150" is long.
  if (GameObject* label = unlock->FindChild("txt-label")) label->Stretch(8, 8, 8, 4);
  entry->txtUnlockPrice = Caption(unlock);
  entry->txtUnlockPrice->minFontSize = Text::kLegibleSize;
  entry->txtUnlockPrice->fitGroup = kPriceGroup;
  entry->gemsIcon = LoadSprite(scene, "icons/coin");
  // The unlock button dims while the balance is short of the theme's price (filled in when
  // the list sets the entry's theme; a tap still opens the shop).
  auto* tag = unlock->AddComponent<game::PriceTag>();
  tag->button = unlock->AddComponent<platform::CanvasGroup>();
  tag->priceSource = [ref = platform::Ref<game::ThemeButton>(entry)] {
    const game::ThemeButton* e = ref.Get();
    return e ? e->currentSelectedTheme.unlockCost : 0;
  };
  return o;
}
}  // namespace

void RegisterThemeButtonPrefab(Scene& scene) {
  scene.GetServices().resources->RegisterPrefab(std::string(kThemeButtonPrefab), BuildThemeEntry);
}

GameObject* BuildSelectTheme(Scene& scene, GameObject* canvas) {
  const float listHeight = kEntries * kEntrySize.y + (kEntries - 1) * kEntryGap;
  Dialog d = MakeDialog(scene, canvas, "SelectTheme", "txt-select-theme", {640, listHeight + 96 + 36 + 28});
  auto* screen = d.root->AddComponent<game::SelectTheme>();
  platform::Ref<game::SelectTheme> self(screen);
  OnClick(d.close, [self] {
    if (game::SelectTheme* s = self.Get()) s->OnCloseButtonPressed();
  });
  GameObject* list = Fill(d.body, "Themes", 0, 0, 0, 16);
  auto* grid = list->AddComponent<platform::GridLayoutGroup>();
  grid->cellSize = kEntrySize;
  grid->spacing = {0, kEntryGap};
  grid->columnCount = 1;
  grid->centerContent = true;
  screen->themeListContent = list;
  screen->themeButtonTemplate = std::string(kThemeButtonPrefab);

  GameObject* fx = Rect(d.root, "UnlockFX", anchor::Center, {0, 0}, {10, 10});
  auto* burst = fx->AddComponent<platform::ParticleBurst>();
  burst->sprite = LoadSprite(scene, "fx/star");
  burst->palette = {colors::Gold, Color::White(), Color::Hex(0xff9de2)};
  screen->unlockFX = burst;
  return d.root;
}

}  // namespace app::screens
