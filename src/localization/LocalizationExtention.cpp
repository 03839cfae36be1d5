/*
 * Looks up a tag in the current string table and puts the result on a label or image. The
 * GameObject overloads find the widget and hand over to the label overloads, which do the null
 * checks. Plain lookups go through Raw and then either line-break turning or placeholder
 * replacement, while SetTag leaves the filling to the LocalizedText component.
 */
#include "localization/LocalizationExtention.h"

#include "core/Extentions.h"
#include "localization/LocalizationManager.h"
#include "localization/LocalizedText.h"
#include "platform/GameObject.h"
#include "platform/ui/Graphic.h"

namespace game {

std::string LocalizationExtention::TurnLineBreaks(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    // The length check keeps a backslash at the very end as it is. The four characters a,
    // backslash, n, b become three, with the line break in the middle.
    if (raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == 'n') {
      out.push_back('\n');
      ++i;
    } else {
      out.push_back(raw[i]);
    }
  }
  return out;
}

std::string LocalizationExtention::ReplaceAll(std::string text, std::string_view what, std::string_view with) {
  return Extentions::ReplaceAll(std::move(text), what, with);
}

namespace {
// A missing manager and an unknown tag both give an empty string, so the callers blank the label
// instead of leaving its old text.
std::string Raw(std::string_view tag) {
  LocalizationManager* m = LocalizationManager::Instance();
  if (!m) return {};
  return m->GetLocalizedTextForTag(tag).value_or(std::string());
}
}  // namespace

void LocalizationExtention::SetLocalizedTextForTag(platform::Text* label, std::string_view tag) {
  if (label) label->SetText(TurnLineBreaks(Raw(tag)));
}

void LocalizationExtention::SetLocalizedTextForTag(platform::GameObject* object, std::string_view tag) {
  if (object) SetLocalizedTextForTag(object->GetComponent<platform::Text>(), tag);
}

void LocalizationExtention::SetLocalizedTextForTag(platform::Text* label, std::string_view tag,
                                                   const std::vector<SpecialTagReplacer>& replacers) {
  if (!label) return;
  std::string text = Raw(tag);
  // Each pair works on the result of the one before, so a value that contains a later pair's
  // placeholder is itself filled in.
  for (const SpecialTagReplacer& r : replacers) text = ReplaceAll(std::move(text), r.specialTag, r.replaceValue);
  label->SetText(std::move(text));
}

void LocalizationExtention::SetLocalizedTextForTag(platform::GameObject* object, std::string_view tag,
                                                   const std::vector<SpecialTagReplacer>& replacers) {
  if (object) SetLocalizedTextForTag(object->GetComponent<platform::Text>(), tag, replacers);
}

void LocalizationExtention::SetTag(platform::Text* label, std::string_view tag) {
  if (!label) return;
  // A label without a LocalizedText keeps its present text.
  if (auto* lt = label->gameObject()->GetComponent<LocalizedText>()) {
    lt->txtTag = std::string(tag);
    lt->Fill();
  }
}

void LocalizationExtention::SetTag(platform::GameObject* object, std::string_view tag) {
  if (object) SetTag(object->GetComponent<platform::Text>(), tag);
}

void LocalizationExtention::SetLocalizedImageForTag(platform::Image* image, std::string_view tag) {
  if (!image) return;
  LocalizationManager* m = LocalizationManager::Instance();
  if (!m) return;
  if (platform::Sprite s = m->GetLocalizedImageForTag(tag)) image->SetSprite(s);
}

void LocalizationExtention::SetText(platform::Text* label, std::string text) {
  if (label) label->SetText(std::move(text));
}

}  // namespace game
