#include "app/screens/ModeCards.h"

#include <string>

#include "app/Kit.h"
#include "save/GameMode.h"
#include "platform/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Layout.h"
#include "ui/MainScreen.h"
#include "ui/ModeBestScore.h"

namespace app::screens {

using namespace app::kit;
using platform::Image;
using game::GameMode;
using platform::HAlign;
using platform::Text;

namespace {

constexpr float kBestPillWidth = 150;

struct ModeLook {
  GameMode mode;
  const char* picture;
  const char* nameTag;
  const char* descTag;
  ButtonStyle style;
  void (game::MainScreen::*handler)();
};

constexpr ModeLook kModes[] = {
    {GameMode::CLASSIC, "modes/classic", "txt-mode-classic", "txt-mode-classic-desc", ButtonStyle::Green,
     &game::MainScreen::OnClassicButtonPressed},
    {GameMode::TIMED, "modes/timed", "txt-mode-timed", "txt-mode-timed-desc", ButtonStyle::Blue,
     &game::MainScreen::OnTimedButtonPressed},
    {GameMode::BLAST, "modes/blast", "txt-mode-blast", "txt-mode-blast-desc", ButtonStyle::Red,
     &game::MainScreen::OnBlastButtonPressed},
    {GameMode::ADVANCE, "modes/advance", "txt-mode-advance", "txt-mode-advance-desc", ButtonStyle::Purple,
     &game::MainScreen::OnAdvanceButtonPressed},
    {GameMode::ROTATE, "modes/rotate", "txt-mode-rotate", "txt-mode-rotate-desc", ButtonStyle::Orange,
     &game::MainScreen::OnRotateButtonPressed},
};

GameObject* ModeCard(GameObject* parent, const ModeLook& look, game::MainScreen* screen, float height) {
  const std::string name(game::MainScreen::ButtonNameOf(look.mode));
  GameObject* card = Rect(parent, name, anchor::Top, {0, 0}, {600, height});
  Image* face = AddSliced(card, ButtonSprite(look.style), Color::White(), std::min(1.f, height / 110.f));
  face->raycastTarget = true;
  auto* button = card->AddComponent<platform::Button>();
  button->pressedColor = {0.86f, 0.86f, 0.9f, 1};
  button->pressedScale = 0.97f;
  OnClick(card, [screen, h = look.handler] { (screen->*h)(); });

  // The picture on a dark round badge, slightly larger than the card is tall inside.
  const float badge = height * 0.8f;
  GameObject* b = Rect(card, "badge", anchor::Left, anchor::Center, {14 + badge * 0.5f, 3}, {badge, badge});
  AddSliced(b, "ui/badge", Color::White(), badge / 128.f);
  GameObject* pic = Rect(b, "icon", anchor::Center, {0, 0}, {badge * 0.92f, badge * 0.92f});
  AddImage(pic, look.picture)->preserveAspect = true;

  // The title row: the mode's name, and at its right the best score once the mode has one.
  // The description runs under both, across the card, on one line where it fits at a
  // legible size and on two where it does not.
  const float textLeft = 14 + badge + 18;
  // The face sits a little above the card's bottom edge (the button's lip).
  const float pad = 8, lip = 4;
  const float titleH = 52, descH = height - 2 * pad - lip - titleH;
  const Vec2 pillSize{kBestPillWidth, 48};
  const float titleRight = 20 + pillSize.x + 10;
  GameObject* title = Rect(card, "txt-mode", anchor::TopLeft, {0, 1}, {textLeft, -pad}, {0, titleH});
  title->SetAnchorMax({1, 1});
  title->SetSizeDelta({-(textLeft + titleRight), titleH});
  Text* t = AddLocalizedText(title, look.nameTag, 40, colors::TextLight, true, HAlign::Left);
  t->wrap = false;
  t->shadowColor = colors::Shadow;
  t->shadowOffset = {0, -2};

  GameObject* desc = Rect(card, "txt-desc", anchor::BottomLeft, {0, 0}, {textLeft, pad + lip}, {0, descH});
  desc->SetAnchorMax({1, 0});
  desc->SetSizeDelta({-(textLeft + 20), descH});
  Text* d = AddLocalizedText(desc, look.descTag, 24, Color{1, 1, 1, 0.9f}, false, HAlign::Left);
  d->wrap = false;
  d->minFontSize = Text::kLegibleSize;
  d->lineSpacing = 0.92f;
  d->shadowColor = Color{0.05f, 0.02f, 0.15f, 0.35f};
  d->shadowOffset = {0, -1.5f};

  // Best score: a crown and the number, only once the mode has one; room for six digits at
  // the legible size.
  GameObject* best = IconPill(card, "best", "icons/crown", "0", anchor::TopRight, {-20, -pad - (titleH - pillSize.y) / 2},
                              pillSize, colors::TextLight, colors::Gold);
  if (GameObject* value = best->FindChild("txt-value")) value->Stretch(pillSize.y, 2, 8, 2);
  auto* bs = card->AddComponent<game::ModeBestScore>();
  bs->mode = look.mode;
  bs->label = best->FindChild("txt-value")->GetComponent<Text>();
  bs->display = best;
  best->SetActive(false);
  return card;
}

}  // namespace

void BuildModeCards(GameObject* parent, game::MainScreen* screen, float cardHeight, float spacing, float margin) {
  auto* column = parent->AddComponent<platform::VerticalLayoutGroup>();
  column->spacing = spacing;
  column->controlChildWidth = true;
  column->centerVertically = true;
  column->padding.left = margin;
  column->padding.right = margin;
  for (const ModeLook& look : kModes) ModeCard(parent, look, screen, cardHeight);
}

}  // namespace app::screens
