// The main menu ("MainScreen"): the logo and title, the five mode cards, the coin balance, and
// the option row of round icon buttons (settings, themes, shop, language, rate, messages,
// share) bound to OptionPanel.
#include "app/Kit.h"
#include "app/screens/ModeCards.h"
#include "app/screens/Screens.h"
#include "ads/YandexBanner.h"
#include "economy/CoinBalance.h"
#include "platform/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Layout.h"
#include "theme/ThemeButtonAnimator.h"
#include "ui/MainScreen.h"
#include "ui/OptionPanel.h"

namespace app::screens {

using namespace app::kit;
using platform::Image;
using platform::Text;

namespace {

// The option row: seven round buttons in one line, centred at the bottom, one touch area
// (kMinTouch) apart so that each button's touch area reaches its neighbour's and no further.
constexpr float kOptionCell = 84;
constexpr float kOptionGap = kMinTouch - kOptionCell;

// Returns the row.
GameObject* BuildOptionRow(GameObject* root, float bottom) {
  GameObject* row = Rect(root, "OptionPanel", anchor::Bottom, {0, bottom}, {7 * kOptionCell + 6 * kOptionGap, 96});
  auto* panel = row->AddComponent<game::OptionPanel>();
  auto* grid = row->AddComponent<platform::GridLayoutGroup>();
  grid->cellSize = {kOptionCell, kOptionCell};
  grid->spacing = {kOptionGap, 0};
  grid->columnCount = 7;
  struct Entry {
    const char* name;
    const char* icon;
    void (game::OptionPanel::*handler)();
  };
  const Entry entries[] = {
      {"btn-settings", "icons/settings", &game::OptionPanel::OnSettingsButtonPressed},
      {"btn-theme", "icons/palette", &game::OptionPanel::OnSelectThemeButtonPressed},
      {"btn-shop", "icons/shop", &game::OptionPanel::OnShopButtonPressed},
      {"btn-language", "icons/globe", &game::OptionPanel::OnSelectLanguageButtonPressed},
      {"btn-rate", "icons/star", &game::OptionPanel::OnRateButtonPressed},
      {"btn-messages", "icons/mail", &game::OptionPanel::OnMessagesButtonPressed},
      {"btn-share", "icons/share", &game::OptionPanel::OnShareButtonPressed},
  };
  for (const Entry& e : entries) {
    GameObject* b = IconButton(row, e.name, e.icon, anchor::Center, {0, 0}, kOptionCell);
    OnClick(b, [panel, h = e.handler] { (panel->*h)(); });
  }
  return row;
}

// The theme-button hint: a pointing hand whose fingertip rests on the theme button (the
// second of the row's cells), and the animator that pulses the button. Starts off.
void BuildThemeButtonHint(GameObject* root, GameObject* row, game::MainScreen* screen) {
  GameObject* themeButton = row->FindChild("btn-theme");
  if (!themeButton) return;
  const float cell = kOptionCell, gap = kOptionGap;
  const float x = -(7 * cell + 6 * gap) / 2 + cell + gap + cell / 2;
  const float y = row->AnchoredPosition().y + row->SizeDelta().y / 2;
  // The fingertip is at (14, 14) of the hand's 128-unit box: put it just inside the button.
  GameObject* hand = Rect(root, "theme-hint-hand", anchor::Bottom, {0, 1}, {x + 6, y - 6}, {96, 96});
  AddImage(hand, "icons/hand")->raycastTarget = false;
  hand->SetActive(false);
  auto* hint = root->AddComponent<game::ThemeButtonAnimator>();
  hint->themeButton = themeButton->GetComponent<Image>();
  hint->hand = hand;
  hint->SetEnabled(false);
  screen->themeButtonHint = hint;
}

}  // namespace

GameObject* BuildMainMenu(Scene& scene, GameObject* canvas) {
  GameObject* root = Screen(scene, canvas, "MainScreen");
  GameObject* bg = Fill(root, "Background");
  AddImage(bg, "bg/menu")->raycastTarget = true;  // the menu takes every touch that misses a button

  GameObject* logo = Rect(root, "Logo", anchor::Top, {0, -50}, {400, 180});
  AddImage(logo, "logo/logo")->preserveAspect = true;
  GameObject* title = Label(root, "txt-game-title", "txt-game-title", anchor::Top, {0, -232}, {640, 96},
                            sizes::Title, colors::TextLight);
  Text* t = title->GetComponent<Text>();
  t->wrap = false;
  t->shadowColor = Color::Hex(0x120a3a, 0.75f);
  t->shadowOffset = {0, -5};

  // The coin balance at the top right; a tap opens the shop.
  GameObject* coins = CoinPill(root, "Coins", anchor::TopRight, {-24, -24}, {176, 64});
  coins->SetPivot({1, 1});
  auto* balance = coins->AddComponent<game::CoinBalance>();
  balance->txtCoinBalance = coins->FindChild("txt-coins")->GetComponent<Text>();
  coins->GetComponent<Image>()->minHitSize = {kMinTouch, kMinTouch};
  auto* coinButton = coins->AddComponent<platform::Button>();
  coinButton->onClick.Add([balance] { balance->OnBalanceClicked(); });

  auto* screen = root->AddComponent<game::MainScreen>();
  // The banner strip keeps the bottom of the screen; the option row sits above it and the
  // cards fill the space between the title and the option row.
  const float banner = game::YandexBanner::kStripHeight;
  GameObject* cards = Fill(root, "Modes", 0, 156 + banner, 0, 344);
  // As wide as the reference screen at most: wider screens get room at the sides.
  cards->SetAnchors({0.5f, cards->AnchorMin().y}, {0.5f, cards->AnchorMax().y});
  cards->SetSizeDelta({720, cards->SizeDelta().y});
  cards->SetAnchoredPosition({0, cards->AnchoredPosition().y});
  BuildModeCards(cards, screen, 124, 14, 40);
  GameObject* row = BuildOptionRow(root, 44 + banner);
  BuildThemeButtonHint(root, row, screen);
  return root;
}

}  // namespace app::screens
