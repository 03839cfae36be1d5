/*
 * Loads the XML string table of one language and answers tag lookups from it. Awake chooses the
 * code, parses the table and reads the language list; Start then announces the language.
 * SetLanguage repeats the loading for a new code, stores the choice and raises the same event.
 * xEleRoot is a handle into xDocLocalizedText, so every load must be followed by taking the root
 * again and then re-reading the separator.
 */
#include "localization/LocalizationManager.h"

#include <algorithm>
#include <cctype>

#include "platform/PreferenceStore.h"
#include "platform/Resources.h"
#include "platform/Services.h"
#include "platform/services/DeviceServices.h"
#include "save/PrefKeys.h"

namespace game {

namespace {
std::string Lower(std::string s) {
  // The cast to unsigned char is needed because tolower is undefined for negative values other
  // than EOF, which a plain char can hold.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
// Codes become part of file and sprite paths, so only one to eight letters, hyphens or underscores
// pass; dots and slashes are refused.
bool IsSafeCode(std::string_view code) {
  if (code.empty() || code.size() > 8) return false;
  for (char c : code)
    if (!std::isalpha(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
  return true;
}
}  // namespace

std::string LocalizationManager::CodeForLanguageName(std::string_view name) {
  static const std::pair<const char*, const char*> kMap[] = {
      {"English", "EN"}, {"French", "FR"},     {"German", "DE"},  {"Italian", "IT"},
      {"Japanese", "JA"}, {"Korean", "KO"},   {"Portuguese", "PT"}, {"Russian", "RU"},
      {"Spanish", "ES"}, {"Swedish", "SV"},   {"Turkish", "TR"},
  };
  // A substring match is enough, so a name such as "Portuguese (Brazil)" gives "PT".
  for (auto& [n, code] : kMap)
    if (name.find(n) != std::string_view::npos) return code;
  return "EN";
}

std::string LocalizationManager::GetSystemLanguageCode() const {
  const platform::Services& s = GetScene().GetServices();
  return CodeForLanguageName(s.language->EnglishName());
}

std::string LocalizationManager::InitLanguageXML(const std::string& langCode, pugi::xml_document& doc) const {
  platform::Resources* res = GetScene().GetServices().resources;
  auto tryLoad = [&](const std::string& code) -> bool {
    // A refused code counts as a missing table, which leads to the fallback below.
    if (!IsSafeCode(code)) return false;
    std::optional<std::string> text = res->LoadText("strings-" + Lower(code) + ".xml");
    if (!text) return false;
    pugi::xml_parse_result r = doc.load_buffer(text->data(), text->size());
    if (!r) {
      platform::Log::Error("String table strings-" + Lower(code) + " is not well-formed XML (" + r.description() +
                           "); using the English table");
      return false;
    }
    if (!doc.child("Resources")) {
      platform::Log::Error("String table strings-" + Lower(code) + " has no Resources root; using the English table");
      return false;
    }
    return true;
  };
  if (tryLoad(langCode)) return langCode;
  // The comparison is made in lower case, so a failed "EN" is not tried a second time as "en".
  if (Lower(langCode) != defaultLangCode && tryLoad(defaultLangCode)) return defaultLangCode;
  // Drops whatever a failed attempt left in the document, so lookups find no root and return
  // nothing.
  doc.reset();
  platform::Log::Error("The English string table is missing or unusable; texts will be empty");
  return {};
}

void LocalizationManager::LoadLanguageList() {
  LanguageList.clear();
  platform::Services& s = GetScene().GetServices();
  std::optional<std::string> text = s.resources->LoadText("languages.xml");
  pugi::xml_document doc;
  if (!text || !doc.load_buffer(text->data(), text->size())) {
    platform::Log::Error("languages.xml is missing or not well-formed; the language list is empty");
    return;
  }
  for (pugi::xml_node n : doc.child("Languages").children("Language")) {
    Langauge l;
    l.LanguageName = n.attribute("name").as_string();
    l.LangaugeCode = n.attribute("code").as_string();
    l.isAvailable = n.attribute("available").as_bool(true);
    if (n.attribute("flag")) l.imgFlag = s.sprites->Load(n.attribute("flag").as_string());
    // An entry without a code is left out, since SetLanguage could not select it.
    if (!l.LangaugeCode.empty()) LanguageList.push_back(std::move(l));
  }
}

void LocalizationManager::Awake() {
  Singleton<LocalizationManager>::Awake();
  platform::Services& s = GetScene().GetServices();
  auto* fixed = dynamic_cast<platform::FixedLanguage*>(s.language);
  std::string picked = save::Read(*s.prefs, save::keys::CurrentLangCode);
  if (fixed && fixed->explicitChoice) currentLangCode = GetSystemLanguageCode();
  else if (!picked.empty() && IsSafeCode(picked)) currentLangCode = picked;
  else currentLangCode = GetSystemLanguageCode();
  // The returned code is not used: when the English table stands in, currentLangCode still names
  // the chosen language, and image lookups go by it.
  InitLanguageXML(currentLangCode, xDocLocalizedText);
  xEleRoot = xDocLocalizedText.child("Resources");
  ReadTableSettings();
  LoadLanguageList();
}

void LocalizationManager::ReadTableSettings() {
  // Numbers are formatted on every step of a count-up: the separator is looked up here, not there.
  std::optional<std::string> sep = FindText(xEleRoot, "txt-number-group");
  // An empty entry counts as absent, so the separator is never an empty string.
  groupSeparator_ = sep && !sep->empty() ? *sep : ",";
}

void LocalizationManager::Start() { OnLanguageChangedEvent.Raise(currentLangCode); }

void LocalizationManager::SetLanguage(const std::string& langCode) {
  // Checked before anything changes, so a refused code leaves the table, the stored choice and the
  // current code as they were.
  if (!IsSafeCode(langCode)) {
    platform::Log::Error("Ignoring a language code that is not a code: " + langCode);
    return;
  }
  InitLanguageXML(langCode, xDocLocalizedText);
  xEleRoot = xDocLocalizedText.child("Resources");
  ReadTableSettings();
  save::Write(*GetScene().GetServices().prefs, save::keys::CurrentLangCode, langCode);
  currentLangCode = langCode;
  // Raised last, because listeners may read texts, the separator or the current code from inside
  // their handlers.
  OnLanguageChangedEvent.Raise(langCode);
}

std::optional<std::string> LocalizationManager::GetLocalizedTextForTag(std::string_view tag) const {
  return FindText(xEleRoot, tag);
}

std::optional<std::string> LocalizationManager::FindText(pugi::xml_node xEleRoot, std::string_view tag) {
  if (!xEleRoot) return std::nullopt;
  // Document order, first match wins; entries may sit anywhere below the root.
  for (pugi::xml_node n = xEleRoot.first_child(); n;) {
    if (n.type() == pugi::node_element && std::string_view(n.name()) == "string" &&
        std::string_view(n.attribute("name").value()) == tag) {
      pugi::xml_attribute t = n.attribute("text");
      // A matching entry without a "text" attribute ends the search; later entries of the same
      // name are not tried.
      if (!t) return std::nullopt;
      return std::string(t.value());
    }
    if (n.first_child()) {
      n = n.first_child();
      continue;
    }
    while (n && !n.next_sibling() && n != xEleRoot) n = n.parent();
    // Climbing back to the root means everything below it was visited. Stopping here keeps the
    // walk from going on to the root's own siblings.
    if (!n || n == xEleRoot) break;
    n = n.next_sibling();
  }
  return std::nullopt;
}

platform::Sprite LocalizationManager::GetLocalizedImageForTag(std::string_view tag) const {
  platform::SpriteLibrary* lib = GetScene().GetServices().sprites;
  if (!IsSafeCode(currentLangCode)) return nullptr;
  // With the code "de" and the tag "title" the path is LocalizedImages/DE/title.
  return lib->Load("LocalizedImages/" + Upper(currentLangCode) + "/" + std::string(tag));
}

}  // namespace game
