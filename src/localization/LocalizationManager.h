// The string tables: one XML table per language ("strings-" + code in lower case, root
// "Resources", entries <string name=".." text=".."/>). Holds the current table, answers tag
// lookups, and announces language changes so every visible label re-reads its text.
// Start-up language: an explicit --lang, else the language the player picked (stored under
// "currentLangCode"), else the device language. A missing or broken table falls back to the
// English one (logged).
#pragma once

#include <pugixml.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Ports.h"
#include "localization/Langauge.h"
#include "platform/Event.h"
#include "platform/Singleton.h"
#include "platform/render/Sprite.h"

namespace game {

class LocalizationManager : public platform::Singleton<LocalizationManager>, public ITexts {
 public:
  pugi::xml_document xDocLocalizedText;
  pugi::xml_node xEleRoot;  // "Resources", or empty when the table has no such root
  std::string defaultLangCode = "en";
  std::string currentLangCode = "en";
  std::vector<Langauge> LanguageList;
  static inline platform::Event<std::string> OnLanguageChangedEvent;

  void Awake() override;
  void Start() override;

  void SetLanguage(const std::string& langCode);
  const std::string& getCurrentLanguageCode() const { return currentLangCode; }
  std::optional<std::string> GetLocalizedTextForTag(std::string_view tag) const override;
  // The current table's "txt-number-group" ("," when it has none), read once per table.
  std::string NumberGroupSeparator() const override { return groupSeparator_; }
  platform::Sprite GetLocalizedImageForTag(std::string_view tag) const;
  // The device language's code: "EN", "FR", ... ("EN" for any other language).
  std::string GetSystemLanguageCode() const;
  // Loads and parses the table of `langCode` into `doc` (the English table when it is missing
  // or unusable). Returns the code whose table was loaded ("" when even English failed).
  std::string InitLanguageXML(const std::string& langCode, pugi::xml_document& doc) const;

  // The text of the first <string name="tag"> below `root` in document order (its "text"
  // attribute), or nullopt. The lookup behind GetLocalizedTextForTag.
  static std::optional<std::string> FindText(pugi::xml_node root, std::string_view tag);

  // The device mapping of an English language name to a code (first match in a fixed order).
  static std::string CodeForLanguageName(std::string_view englishName);

 private:
  void LoadLanguageList();
  // Reads what the current table keeps for every label (its number group separator).
  void ReadTableSettings();
  std::string groupSeparator_ = ",";
};

}  // namespace game
