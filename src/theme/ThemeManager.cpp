/*
 * Chooses the current theme's tag tables at start, switches them on request and answers tag
 * lookups from them. Awake leads to Initialise when themes are in use and to UseFallback
 * otherwise; SetTheme later replaces tables and name, stores the name and raises the change event.
 * The current tables are held by shared ownership, so they outlive the settings list they came
 * from.
 */
#include "theme/ThemeManager.h"

#include <vector>

#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "save/PrefKeys.h"

namespace game {

namespace {

// The classic blocks, for a game whose theme data is gone altogether.
std::shared_ptr<const UITheme> BuiltInTheme(platform::SpriteLibrary& sprites) {
  // Holds one sprite per block tag, so tag "5" loads "blocks/Theme1_Classic/5", and no colours, so
  // a colour lookup finds nothing and widgets keep their own.
  auto theme = std::make_shared<UITheme>();
  theme->path = "(built in)";
  for (std::string_view tag : kBlockTags)
    theme->Sprites.push_back({std::string(tag), sprites.Load("blocks/Theme1_Classic/" + std::string(tag))});
  return theme;
}

}  // namespace

std::optional<UIThemeSettings> ThemeManager::LoadSettings(platform::Scene& scene, bool logFaults) {
  std::string fault;
  std::vector<std::string> themeFaults;
  std::optional<UIThemeSettings> settings =
      LoadUIThemeSettings(*scene.GetServices().resources, scene.GetServices().sprites, kSettingsPath, &fault, &themeFaults);
  // The two kinds of fault are separate: theme faults can come with valid settings, while a failed
  // load ends before any theme is read.
  if (logFaults) {
    if (!settings) platform::Log::Error("Theme settings " + kSettingsPath + " " + fault + "; using the fallback theme");
    for (const std::string& f : themeFaults) platform::Log::Error("Theme settings: " + f + "; it is not offered");
  }
  return settings;
}

void ThemeManager::Awake() {
  Singleton<ThemeManager>::Awake();
  if (!uiThemeSettings) uiThemeSettings = LoadSettings(GetScene(), true);
  if (uiThemeSettings && uiThemeSettings->useUIThemes) {
    UIThemeEnabled = true;
    Initialise();
    return;
  }
  // Reached without settings or with themes switched off; this path raises no initialised event.
  uiThemeSettings.reset();
  UseFallback();
}

void ThemeManager::UseFallback() {
  currentThemeName.clear();
  std::string fault;
  const platform::Services& services = GetScene().GetServices();
  currentUITheme = LoadUITheme(*services.resources, services.sprites, kFallbackThemePath, &fault);
  if (!currentUITheme) {
    if (!fault.empty()) platform::Log::Error("Fallback theme " + kFallbackThemePath + " " + fault + "; using the classic blocks");
    currentUITheme = BuiltInTheme(*services.sprites);
  }
}

// The result points into `settings` and is valid only as long as that list is.
const ThemeConfig* ThemeManager::FirstFree(const UIThemeSettings& settings) {
  for (const ThemeConfig& t : settings.allThemeConfigs)
    if (t.IsUsable() && t.IsFree()) return &t;
  return nullptr;
}

void ThemeManager::Initialise() {
  if (hasInitialised) return;
  if (!uiThemeSettings) uiThemeSettings = LoadSettings(GetScene(), true);
  platform::PreferenceStore& prefs = *GetScene().GetServices().prefs;
  const auto& key = save::keys::CurrentThemeName;
  const ThemeConfig* chosen = nullptr;
  if (uiThemeSettings) {
    const UIThemeSettings& s = *uiThemeSettings;
    if (prefs.HasKey(key.name)) {
      const std::string stored = save::Read(prefs, key);
      // A stored theme is applied even when it has since been disabled; one that is gone or
      // whose tables are broken cannot be.
      const ThemeConfig* t = s.Find(stored);
      if (t && t->uiTheme) {
        chosen = t;
      } else {
        // The substitute is not written to the store, so the stored name is kept and tried again
        // at the next start.
        chosen = FirstFree(s);
        platform::Log::Error("Stored theme '" + stored + "' is not a theme of " + kSettingsPath + "; using " +
                             (chosen ? chosen->themeName : std::string("the fallback theme")));
      }
    } else {
      // The index counts usable free themes only. With free A, locked B, free C and defaultTheme
      // 1, A takes count 0, B is skipped and C is chosen. A negative or too large index matches
      // nothing.
      int count = 0;
      for (const ThemeConfig& t : s.allThemeConfigs) {
        if (!t.IsUsable() || !t.IsFree()) continue;
        if (count++ == s.defaultTheme) {
          chosen = &t;
          break;
        }
      }
      if (!chosen) {
        chosen = FirstFree(s);
        platform::Log::Error("Theme settings: defaultTheme " + std::to_string(s.defaultTheme) +
                             " names no usable free theme; using " +
                             (chosen ? chosen->themeName : std::string("the fallback theme")));
      }
      if (chosen) save::Write(prefs, key, chosen->themeName);
    }
  }
  // `chosen` points into uiThemeSettings, so its name and tables must be copied out before the
  // reset below.
  if (chosen) {
    currentThemeName = chosen->themeName;
    currentUITheme = chosen->uiTheme;
  } else {
    UseFallback();
  }
  uiThemeSettings.reset();
  hasInitialised = true;
  reported_.clear();
  if (OnThemeInitializedEvent.HasSubscribers()) OnThemeInitializedEvent.Raise(currentThemeName);
}

void ThemeManager::SetTheme(const ThemeConfig& themeSetting) {
  // Refused before anything changes, so the previous theme stays current and stored.
  if (!themeSetting.uiTheme) {
    platform::Log::Error("Theme " + themeSetting.themeName + " has no tag tables; it cannot be made current");
    return;
  }
  // Tables, name and store are updated before the event is raised, so a listener that asks the
  // manager for a colour gets the new theme's. Choosing the current theme again raises the event
  // too.
  currentUITheme = themeSetting.uiTheme;
  currentThemeName = themeSetting.themeName;
  reported_.clear();
  save::Write(*GetScene().GetServices().prefs, save::keys::CurrentThemeName, currentThemeName);
  if (OnThemeChangedEvent.HasSubscribers()) OnThemeChangedEvent.Raise(currentThemeName);
}

// Returns a copy, which stays valid after the theme is switched.
std::optional<platform::Color> ThemeManager::GetThemeColorWithTag(std::string_view colorTag) const {
  if (!currentUITheme) return std::nullopt;
  if (const platform::Color* c = currentUITheme->FindColor(colorTag)) return *c;
  return std::nullopt;
}

platform::Sprite ThemeManager::GetThemeSpriteWithTag(std::string_view spriteTag) const {
  return currentUITheme ? currentUITheme->FindSprite(spriteTag) : nullptr;
}

platform::Sprite ThemeManager::GetBlockSpriteWithTag(std::string_view tag) {
  if (platform::Sprite s = GetThemeSpriteWithTag(tag)) return s;
  // The set is searched by string view first, so a tag already reported builds no new string on
  // later lookups.
  if (!reported_.contains(tag) && reported_.insert(std::string(tag)).second)
    platform::Log::Error("Theme " + currentThemeName + " has no block sprite for tag '" + std::string(tag) + "'; using tag 1");
  // Tag "1" has just failed when it is the one requested, so it is not looked up twice.
  return tag == "1" ? nullptr : GetThemeSpriteWithTag("1");
}

}  // namespace game
