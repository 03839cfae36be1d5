// The theme data shipped with the game: the settings asset "UIThemeSettings" (whether themes
// are used, which free theme is current on the very first start, and every theme in list
// order) and each theme's tag tables (`UITheme`: colours and sprites by tag name).
//
// Assets are XML text resources:
//   <UIThemeSettings useUIThemes="true" defaultTheme="0">
//     <ThemeConfig themeName="Theme1_Classic" isEnabled="true" demoSprite="blocks/Theme1_Classic/5"
//                  uiTheme="UIThemes/Theme1_Classic" defaultStatus="1" unlockCost="0"/>
//   </UIThemeSettings>
//   <UITheme>
//     <Colors><Color tagName="score" value="#ffffff"/> ... </Colors>   (#rrggbb or #rrggbbaa)
//     <Sprites><Sprite tagName="1" path="blocks/Theme1_Classic/1"/> ... </Sprites>
//   </UITheme>
// A lookup returns the first entry whose tag equals the requested one exactly.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"
#include "platform/render/Sprite.h"

namespace platform {
class Resources;
class SpriteLibrary;
}  // namespace platform

namespace game {

struct UIThemeColorTag {
  std::string tagName;
  platform::Color Color;
};

struct UIThemeSpriteTag {
  std::string tagName;
  platform::Sprite Sprite = nullptr;
};

struct UITheme {
  std::string path;  // the resource it was read from, for messages
  std::vector<UIThemeColorTag> Colors;
  std::vector<UIThemeSpriteTag> Sprites;

  const platform::Color* FindColor(std::string_view tag) const;
  platform::Sprite FindSprite(std::string_view tag) const;  // nullptr when absent
};

struct ThemeConfig {
  bool isEnabled = true;
  std::string themeName;
  platform::Sprite demoSprite = nullptr;
  std::shared_ptr<const UITheme> uiTheme;  // shared: the registry keeps the current one
  int defaultStatus = 0;                   // 1 = unlocked from the start
  int unlockCost = 0;

  // Enabled, named and with tag tables: only such themes are listed.
  bool IsUsable() const { return isEnabled && !themeName.empty() && uiTheme != nullptr; }
  bool IsFree() const { return defaultStatus == 1; }
};

struct UIThemeSettings {
  bool useUIThemes = true;
  int defaultTheme = 0;
  std::vector<ThemeConfig> allThemeConfigs;

  // The first theme of that exact name, or nullptr.
  const ThemeConfig* Find(std::string_view name) const;
};

// The block tags every theme must carry a sprite for (the shape catalogues' tags 1..9; "1"
// is also the tutorial's).
inline constexpr std::string_view kBlockTags[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9"};

// The first decimal digit of a theme name (its number on the selection screen), or -1.
int ThemeNumber(std::string_view themeName);

// Parses "#rrggbb" / "#rrggbbaa".
std::optional<platform::Color> ParseHexColor(std::string_view text);

// Reads the tag tables at `path`. Sprites are looked up in `sprites` (null: none resolved).
// Fails (nullptr and `fault` set) when the resource is missing or not a UITheme document.
std::shared_ptr<const UITheme> LoadUITheme(const platform::Resources& resources, platform::SpriteLibrary* sprites,
                                           std::string_view path, std::string* fault);

// Reads the settings at `path` and every theme's tag tables. A missing or malformed settings
// asset fails (`fault` set). A single theme that is faulty (tables missing or without a block
// tag, a name without a digit or used twice, a negative price) is kept in the list without
// tag tables, so it is not usable, and its fault is added to `themeFaults`.
std::optional<UIThemeSettings> LoadUIThemeSettings(const platform::Resources& resources,
                                                   platform::SpriteLibrary* sprites, std::string_view path,
                                                   std::string* fault, std::vector<std::string>* themeFaults);

}  // namespace game
