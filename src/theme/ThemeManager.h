// The theme registry: which theme is current, its tag tables (block sprites and interface
// colours by tag), and the two events that tell the game about it.
//
// When created it loads the settings asset "UIThemeSettings" (unless settings were preset).
// With themes in use it initialises at once: the stored "currentThemeName" wins (even for a
// theme that has since been disabled); on the very first start the `defaultTheme`-th usable
// free theme becomes current and its name is stored. With themes off the fallback tables
// "UIThemes/DefaultTheme" are used, the name stays "" and nothing is stored.
//
// Faulty data never leaves the game without a sound theme: a missing or malformed asset, a
// `defaultTheme` that names no usable free theme, a stored name that names no usable theme
// (or one whose tables are broken) each log one error line and fall back to the first usable
// free theme, else to the fallback tables. Nothing but a sound theme's name is ever stored.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "core/Ports.h"
#include "platform/Event.h"
#include "platform/Singleton.h"
#include "theme/UITheme.h"

namespace game {

class ThemeManager : public platform::Singleton<ThemeManager>, public IBlockSprites {
 public:
  inline static const std::string kSettingsPath = "UIThemeSettings";
  inline static const std::string kFallbackThemePath = "UIThemes/DefaultTheme";

  std::string currentThemeName;
  // The settings: preset on the component before it is created, else loaded; released at the
  // end of Initialise.
  std::optional<UIThemeSettings> uiThemeSettings;
  std::shared_ptr<const UITheme> currentUITheme;
  bool hasInitialised = false;
  bool UIThemeEnabled = false;

  static inline platform::Event<std::string> OnThemeInitializedEvent;
  static inline platform::Event<std::string> OnThemeChangedEvent;

  void Awake() override;
  // Picks the current theme (see above). Runs once; later calls do nothing.
  void Initialise();
  // Makes the theme current, stores its name and raises OnThemeChangedEvent. Callers guard
  // (lock state, usability); this only refuses a theme without tag tables.
  void SetTheme(const ThemeConfig& themeSetting);

  std::shared_ptr<const UITheme> GetCurrentTheme() const { return currentUITheme; }
  const std::string& GetCurrentThemeName() const { return currentThemeName; }
  // The current theme's colour for the tag; nothing when the theme has no such tag.
  std::optional<platform::Color> GetThemeColorWithTag(std::string_view colorTag) const;
  platform::Sprite GetThemeSpriteWithTag(std::string_view spriteTag) const;
  // The same lookup as GetThemeSpriteWithTag, for the board, the shapes and the tutorial. A
  // tag the theme lacks is logged once per theme and gets the tag "1" picture.
  platform::Sprite GetBlockSpriteWithTag(std::string_view tag) override;

  // Reads the settings asset afresh (the selection screen builds its list from it). Logs the
  // faults it finds; nothing on a missing or malformed asset.
  static std::optional<UIThemeSettings> LoadSettings(platform::Scene& scene, bool logFaults);

 private:
  // The first usable free theme, or nullptr.
  static const ThemeConfig* FirstFree(const UIThemeSettings& settings);
  void UseFallback();
  std::set<std::string, std::less<>> reported_;
};

}  // namespace game
