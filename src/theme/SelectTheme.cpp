/*
 * Fills a list with one entry per usable theme as soon as the object awakes. The theme registry
 * supplies the current name, freshly loaded settings supply the themes, and the preference store
 * says which are unlocked. Each entry is then handed its theme and both states, and from there
 * reacts to presses and theme changes by itself.
 */
#include "theme/SelectTheme.h"

#include "core/ButtonPress.h"
#include "core/Ports.h"
#include "platform/GameObject.h"
#include "platform/PreferenceStore.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "platform/ui/Particles.h"
#include "save/PrefKeys.h"
#include "theme/ThemeButton.h"
#include "theme/ThemeManager.h"

namespace game {

void SelectTheme::Awake() {
  Singleton<SelectTheme>::Awake();
  PrepareThemeSelectionScreen();
}

// Entries are appended and none are removed, so a second call would list each theme twice.
void SelectTheme::PrepareThemeSelectionScreen() {
  ThemeManager* registry = ThemeManager::Instance();
  if (!registry || registry->GetCurrentThemeName().empty() || !themeListContent) return;
  // The registry has released its copy of the settings: read them afresh.
  std::optional<UIThemeSettings> settings = ThemeManager::LoadSettings(GetScene(), false);
  if (!settings) return;
  for (const ThemeConfig& theme : settings->allThemeConfigs)
    if (theme.IsUsable()) GetThemeButton(theme, theme.themeName == registry->GetCurrentThemeName());
}

ThemeButton* SelectTheme::GetThemeButton(const ThemeConfig& setting, bool isActive) {
  platform::Scene& scene = GetScene();
  ThemeButton* button = nullptr;
  platform::GameObject* entry = scene.Construct([&]() -> platform::GameObject* {
    platform::GameObject* o = scene.Instantiate(themeButtonTemplate, themeListContent, false);
    if (!o) return nullptr;
    o->SetName(setting.themeName);
    o->localScale = {1, 1};
    o->SetAnchoredPosition({0, 0});
    return o;
  });
  if (!entry) return nullptr;
  entry->SetActive(true);
  platform::PreferenceStore& prefs = *scene.GetServices().prefs;
  const std::string key = save::keys::ThemeUnlockStatus.With(setting.themeName);
  // Must come before the read below, so that a free theme already counts as unlocked on the first
  // build.
  if (setting.IsFree()) prefs.SetInt(key, 1);
  const bool unlocked = prefs.GetInt(key, 0) == 1;
  button = entry->GetComponent<ThemeButton>();
  // An entry made from a template without a ThemeButton stays in the list unfilled, and the caller
  // gets null.
  if (button) button->SetTheme(setting, unlocked, isActive);
  return button;
}

void SelectTheme::OnCloseButtonPressed() {
  if (!press::Gate()) return;
  if (IScreens* screens = Port<IScreens>()) screens->Close(gameObject());
}

void SelectTheme::PlayUnlockFX(platform::GameObject* entry) {
  if (!unlockFX || !entry) return;
  platform::GameObject* fx = unlockFX->gameObject();
  fx->SetWorldPosition(entry->WorldRect().Center());
  unlockFX->Stop();
  unlockFX->Play();
}

}  // namespace game
