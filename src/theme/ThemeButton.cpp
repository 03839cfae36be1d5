/*
 * Shows one theme as a list entry and carries out its purchase or selection. SetTheme gives the
 * entry its theme and first look; a press then either buys the theme or passes it to the theme
 * manager. The border and the active and select buttons are not moved by the press itself but by
 * the theme-changed event, which each enabled entry hears. An entry is subscribed only between
 * OnEnable and OnDisable, so enabling also catches up on what it missed.
 */
#include "theme/ThemeButton.h"

#include "core/ButtonPress.h"
#include "core/NumberText.h"
#include "core/PlayField.h"
#include "core/Ports.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "platform/ui/Graphic.h"
#include "save/PrefKeys.h"
#include "theme/SelectTheme.h"
#include "theme/ThemeManager.h"

namespace game {

namespace {

// Searching resumes behind the inserted text, so a replacement that contains `what` is not
// replaced again. `what` must not be empty, or the loop would not end.
void ReplaceAll(std::string& s, std::string_view what, std::string_view with) {
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
    s.replace(at, what.size(), with);
}

void Show(platform::GameObject* o, bool shown) {
  if (o) o->SetActive(shown);
}

std::string UnlockKey(const std::string& themeName) { return save::keys::ThemeUnlockStatus.With(themeName); }

}  // namespace

std::string ThemeButton::TitleOf(std::string_view themeName) {
  std::string title = LocalizedTextOf("txt-theme") + "-";
  // A negative number adds no digit: the title then ends at the dash, while 3 gives an ending of
  // "-3".
  if (int n = ThemeNumber(themeName); n >= 0) title += static_cast<char>('0' + n);
  return title;
}

// For a cost of 50, a text of "{num} {s}" becomes the formatted 50, a space and the tag for inline
// sprite 0.
std::string ThemeButton::PriceTextOf(int unlockCost) {
  std::string text = LocalizedTextOf("txt-unlock");
  ReplaceAll(text, "{num}", FormatNumber(unlockCost));
  ReplaceAll(text, "{s}", "<sprite index=0>");
  return text;
}

void ThemeButton::OnEnable() {
  sub_ = ThemeManager::OnThemeChangedEvent.Add([this](const std::string& name) { OnThemeChanged(name); }, this);
  // Hidden entries hear nothing: catch up with the language and the current theme.
  RefreshTexts();
  // An entry that SetTheme has not filled yet has no name to compare, so it skips the catch-up.
  if (ThemeManager* m = ThemeManager::Instance(); m && !currentSelectedTheme.themeName.empty())
    OnThemeChanged(m->GetCurrentThemeName());
}

// The handler captures this entry, so the subscription has to end with the enabled state.
void ThemeButton::OnDisable() { ThemeManager::OnThemeChangedEvent.Remove(sub_); }

void ThemeButton::RefreshTexts() {
  if (currentSelectedTheme.themeName.empty()) return;
  if (txtThemeName) txtThemeName->SetText(TitleOf(currentSelectedTheme.themeName));
  if (txtUnlockPrice) {
    // The price text refers to its icon by index 0, so the gem must be the first sprite here.
    txtUnlockPrice->inlineSprites = {gemsIcon};
    txtUnlockPrice->SetText(PriceTextOf(currentSelectedTheme.unlockCost));
  }
}

// Any alpha below 1 means locked: 0.1 shows the lock and sets the palette to 0.45, while 1 hides
// the lock and makes everything opaque.
void ThemeButton::SetSampleAlpha(float alpha) {
  if (imgBlockSample) imgBlockSample->SetAlpha(alpha);
  // The preview stays readable on a locked theme: it is what the price buys.
  for (platform::Image* img : imgPalette)
    if (img) img->SetAlpha(alpha < 1 ? 0.45f : 1.f);
  Show(lockIcon, alpha < 1);
}

void ThemeButton::SetTheme(const ThemeConfig& settings, bool unlockStatus, bool isActive) {
  currentSelectedTheme = settings;
  RefreshTexts();
  if (imgBlockSample) imgBlockSample->SetSprite(settings.demoSprite);
  // Picture i shows the sprite tagged paletteTags[i]; the shorter list ends the loop, and a theme
  // without uiTheme clears the pictures.
  for (size_t i = 0; i < imgPalette.size() && i < paletteTags.size(); ++i)
    if (imgPalette[i]) imgPalette[i]->SetSprite(settings.uiTheme ? settings.uiTheme->FindSprite(paletteTags[i]) : nullptr);
  isUnlockedTheme = unlockStatus;
  isActiveTheme = isActive;
  Show(imgBorder, isActive);
  // All three buttons go off first, so exactly one is on afterwards whatever an earlier call left.
  Show(btnSelect, false);
  Show(btnUnlock, false);
  Show(btnActive, false);
  if (unlockStatus) {
    SetSampleAlpha(1);
    Show(isActive ? btnActive : btnSelect, true);
  } else {
    SetSampleAlpha(0.1f);
    Show(btnUnlock, true);
  }
}

void ThemeButton::OnThemeButtonPressed() {
  if (!press::Gate()) return;
  if (IInputGate* gate = Port<IInputGate>()) gate->DisableTouchForDelay(0.25f);
  // The presence of the key decides, not its value.
  if (!GetScene().GetServices().prefs->HasKey(UnlockKey(currentSelectedTheme.themeName))) {
    UnlockTheme();
    return;
  }
  if (ThemeManager* m = ThemeManager::Instance()) m->SetTheme(currentSelectedTheme);
}

void ThemeButton::UnlockTheme() {
  ICoins* coins = Port<ICoins>();
  if (!coins) return;
  platform::PreferenceStore* prefs = GetScene().GetServices().prefs;
  // The coins and the unlock are written together: a kill between the two writes must leave
  // neither done, never one without the other.
  prefs->BeginBatch();
  const bool paid = coins->deductBalance(currentSelectedTheme.unlockCost);
  if (paid) prefs->SetInt(UnlockKey(currentSelectedTheme.themeName), 1);
  // A failed batch matters only if coins were taken; an unpaid attempt goes on to the shop.
  if (!prefs->EndBatch() && paid) {
    // Nothing of the purchase reached the store: give the coins back in memory too.
    platform::Log::Error("Theme " + currentSelectedTheme.themeName + " could not be bought: the store refused it");
    coins->AddCoinBalance(currentSelectedTheme.unlockCost);
    return;
  }
  if (!paid) {
    OpenShopFor(currentSelectedTheme.unlockCost);
    return;
  }
  // The reward burst belongs to an open play field; bought from the main menu there is none.
  PlayField::PlayRewardFX();
  if (SelectTheme* screen = SelectTheme::Instance()) screen->PlayUnlockFX(gameObject());
  press::GameOverSound();
  // Must be set before SetTheme, because OnThemeChanged ignores locked entries and the new theme
  // would not get its border and active button.
  isUnlockedTheme = true;
  if (ThemeManager* m = ThemeManager::Instance()) m->SetTheme(currentSelectedTheme);
  UpdateUIAfterUnlock();
}

void ThemeButton::UpdateUIAfterUnlock() {
  Show(btnUnlock, false);
  SetSampleAlpha(1);
}

// With A active and B chosen, A's entry swaps its active button for select and B's does the
// reverse. An entry whose state already fits changes nothing visible, so repeated calls are
// harmless.
void ThemeButton::OnThemeChanged(const std::string& themeName) {
  if (!isUnlockedTheme) return;
  if (themeName != currentSelectedTheme.themeName) {
    if (isActiveTheme) {
      Show(imgBorder, false);
      Show(btnActive, false);
      Show(btnSelect, true);
    }
    isActiveTheme = false;
  } else if (!isActiveTheme) {
    Show(imgBorder, true);
    Show(btnActive, true);
    Show(btnSelect, false);
    isActiveTheme = true;
  }
}

}  // namespace game
