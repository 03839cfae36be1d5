/*
 * Turns XML resources into theme data and answers exact-match lookups in it. LoadUIThemeSettings
 * checks the root's attributes, then each ThemeConfig, and calls LoadUITheme for the tag tables. A
 * fault at the root fails the whole load, while a fault in one theme only leaves it without
 * tables, which makes IsUsable false. Fault texts are sentence endings that the caller puts behind
 * a path or theme name.
 */
#include "theme/UITheme.h"

#include <charconv>
#include <cstring>
#include <set>

#include <pugixml.hpp>

#include "platform/Resources.h"

namespace game {

// The pointer leads into Colors and is valid only while this theme is alive.
const platform::Color* UITheme::FindColor(std::string_view tag) const {
  for (const UIThemeColorTag& c : Colors)
    if (c.tagName == tag) return &c.Color;
  return nullptr;
}

// The first matching entry decides even if its sprite is null, so nullptr means either no such tag
// or a picture that was not resolved.
platform::Sprite UITheme::FindSprite(std::string_view tag) const {
  for (const UIThemeSpriteTag& s : Sprites)
    if (s.tagName == tag) return s.Sprite;
  return nullptr;
}

const ThemeConfig* UIThemeSettings::Find(std::string_view name) const {
  for (const ThemeConfig& t : allThemeConfigs)
    if (t.themeName == name) return &t;
  return nullptr;
}

// "Theme12" gives 1, not 12, and "Classic" gives -1.
int ThemeNumber(std::string_view themeName) {
  for (char c : themeName)
    if (c >= '0' && c <= '9') return c - '0';
  return -1;
}

std::optional<platform::Color> ParseHexColor(std::string_view text) {
  if (text.size() != 7 && text.size() != 9) return std::nullopt;
  if (text[0] != '#') return std::nullopt;
  unsigned value = 0;
  const char* first = text.data() + 1;
  const char* last = text.data() + text.size();
  auto [end, ec] = std::from_chars(first, last, value, 16);
  // from_chars stops at the first character that is not a hex digit, so "#12g456" is caught only
  // by comparing `end`.
  if (ec != std::errc() || end != last) return std::nullopt;
  if (text.size() == 7) return platform::Color::Hex(value);
  // For "#ff800080" the shift leaves ff8000 as the colour, and the low byte 80 is 128 / 255, an
  // alpha of about 0.5.
  return platform::Color::Hex(value >> 8, static_cast<float>(value & 0xff) / 255.f);
}

namespace {

// The whole text must be a number: "", " 5", "+5" and "12x" fail, as does a value too large for
// int. `out` may already be written on failure, as with "12x".
bool ParseInt(const char* text, int& out) {
  const char* last = text + std::strlen(text);
  auto [end, ec] = std::from_chars(text, last, out);
  return ec == std::errc() && end == last && end != text;
}

bool ParseBool(const char* text, bool& out) {
  // The comma stores the value and then returns true, so the result tells whether the text was
  // understood and `out` what it said. Case matters: "True" is refused.
  if (std::strcmp(text, "true") == 0 || std::strcmp(text, "1") == 0) return out = true, true;
  if (std::strcmp(text, "false") == 0 || std::strcmp(text, "0") == 0) return out = false, true;
  return false;
}

bool Parse(const platform::Resources& resources, std::string_view path, std::string_view root,
           pugi::xml_document& doc, std::string* fault) {
  std::optional<std::string> text = resources.LoadText(path);
  if (!text) {
    if (fault) *fault = "is missing";
    return false;
  }
  // load_string parses its own copy, so the document stays valid after `text` is gone.
  pugi::xml_parse_result r = doc.load_string(text->c_str(), pugi::parse_default);
  if (!r) {
    if (fault) *fault = std::string("is not valid XML (") + r.description() + ")";
    return false;
  }
  // With the root checked here, callers can fetch it again without a test.
  if (!doc.child(std::string(root).c_str())) {
    if (fault) *fault = "has no " + std::string(root) + " element";
    return false;
  }
  return true;
}

}  // namespace

std::shared_ptr<const UITheme> LoadUITheme(const platform::Resources& resources, platform::SpriteLibrary* sprites,
                                           std::string_view path, std::string* fault) {
  pugi::xml_document doc;
  if (!Parse(resources, path, "UITheme", doc, fault)) return nullptr;
  auto theme = std::make_shared<UITheme>();
  theme->path = std::string(path);
  pugi::xml_node root = doc.child("UITheme");
  // A missing Colors element gives an empty loop, not a failure. A Color without a value reads as
  // an empty string, which fails the whole table.
  for (pugi::xml_node c : root.child("Colors").children("Color")) {
    std::optional<platform::Color> color = ParseHexColor(c.attribute("value").as_string());
    if (!color) {
      if (fault) *fault = "has a colour '" + std::string(c.attribute("tagName").as_string()) + "' that is not #rrggbb or #rrggbbaa";
      return nullptr;
    }
    theme->Colors.push_back({c.attribute("tagName").as_string(), *color});
  }
  for (pugi::xml_node s : root.child("Sprites").children("Sprite")) {
    std::string spritePath = s.attribute("path").as_string();
    // An entry without a library or path is kept with a null sprite; the loader of the settings
    // checks block tags for this.
    platform::Sprite sprite = sprites && !spritePath.empty() ? sprites->Load(spritePath) : nullptr;
    theme->Sprites.push_back({s.attribute("tagName").as_string(), sprite});
  }
  return theme;
}

std::optional<UIThemeSettings> LoadUIThemeSettings(const platform::Resources& resources,
                                                   platform::SpriteLibrary* sprites, std::string_view path,
                                                   std::string* fault, std::vector<std::string>* themeFaults) {
  pugi::xml_document doc;
  if (!Parse(resources, path, "UIThemeSettings", doc, fault)) return std::nullopt;
  pugi::xml_node root = doc.child("UIThemeSettings");
  UIThemeSettings settings;
  auto bad = [&](std::string what) {
    if (fault) *fault = std::move(what);
    return std::nullopt;
  };
  // An absent attribute keeps the default from the struct; only one that is present and unreadable
  // fails the load.
  if (pugi::xml_attribute a = root.attribute("useUIThemes"); a && !ParseBool(a.value(), settings.useUIThemes))
    return bad("has a useUIThemes that is not true or false");
  if (pugi::xml_attribute a = root.attribute("defaultTheme"); a && !ParseInt(a.value(), settings.defaultTheme))
    return bad("has a defaultTheme that is not a whole number");

  std::set<std::string, std::less<>> names;
  for (pugi::xml_node t : root.children("ThemeConfig")) {
    ThemeConfig config;
    config.themeName = t.attribute("themeName").as_string();
    const std::string label = config.themeName.empty() ? std::string("(unnamed)") : config.themeName;
    auto themeFault = [&](const std::string& what) {
      if (themeFaults) themeFaults->push_back("theme " + label + " " + what);
    };
    // The checks do not stop at the first fault, so each one found in a theme is reported. The
    // comma keeps both the flag and the report under their condition.
    bool ok = true;
    if (pugi::xml_attribute a = t.attribute("isEnabled"); a && !ParseBool(a.value(), config.isEnabled))
      ok = false, themeFault("has an isEnabled that is not true or false");
    // A missing defaultStatus reads as 0, which is not free.
    if (!ParseInt(t.attribute("defaultStatus").as_string("0"), config.defaultStatus))
      ok = false, themeFault("has a defaultStatus that is not a whole number");
    if (!ParseInt(t.attribute("unlockCost").as_string("0"), config.unlockCost) || config.unlockCost < 0)
      ok = false, themeFault("has an unlockCost that is not a whole number of 0 or more");
    if (!config.themeName.empty() && ThemeNumber(config.themeName) < 0)
      ok = false, themeFault("has no digit in its name");
    // The first theme of a name stays usable and the repeat is marked faulty, in line with Find,
    // which returns the first.
    if (!config.themeName.empty() && !names.insert(config.themeName).second)
      ok = false, themeFault("is listed twice");
    if (std::string demo = t.attribute("demoSprite").as_string(); sprites && !demo.empty())
      config.demoSprite = sprites->Load(demo);

    std::string tablePath = t.attribute("uiTheme").as_string();
    // Tables are read only for a theme without faults so far. isEnabled is not asked, so a
    // disabled theme gets its tables too and ThemeManager can still apply it when it is the stored
    // one.
    if (ok && !tablePath.empty()) {
      std::string why;
      config.uiTheme = LoadUITheme(resources, sprites, tablePath, &why);
      if (!config.uiTheme) {
        themeFault("has tag tables " + tablePath + " that " + why);
      } else if (sprites) {
        // Every block tag the game asks for must have a picture.
        for (std::string_view tag : kBlockTags)
          if (!config.uiTheme->FindSprite(tag)) {
            themeFault("has no block sprite for tag '" + std::string(tag) + "'");
            // Dropping the tables makes the theme unusable; one missing tag is enough, so only the
            // first is reported.
            config.uiTheme = nullptr;
            break;
          }
      }
    }
    // Faulty themes are added as well, so the list keeps the order and length of the asset.
    settings.allThemeConfigs.push_back(std::move(config));
  }
  return settings;
}

}  // namespace game
