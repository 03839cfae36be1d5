/*
 * Ties a label or an image to a tag. Awake looks up the widget on the same object, OnEnable
 * subscribes Fill to the language event, and OnDisable drops that subscription through the id kept
 * in sub_.
 */
#include "localization/LocalizedText.h"

#include "localization/LocalizationExtention.h"
#include "localization/LocalizationManager.h"
#include "platform/GameObject.h"
#include "platform/ui/Graphic.h"

namespace game {

namespace {
// Also true for an empty string, where the search finds nothing and returns npos.
bool Blank(const std::string& s) { return s.find_first_not_of(" \t\r\n") == std::string::npos; }
}  // namespace

void LocalizedText::Awake() {
  thisText = gameObject()->GetComponent<platform::Text>();
  thisTmpText = thisText;
}

void LocalizedText::OnEnable() {
  sub_ = LocalizationManager::OnLanguageChangedEvent.Add([this](const std::string&) { Fill(); }, this);
  Fill();
  Invoke("Fill", 0.01f, &LocalizedText::Fill);
}

// Each enable adds another handler, so without this removal a re-enabled label would fill more
// than once per language change.
void LocalizedText::OnDisable() { LocalizationManager::OnLanguageChangedEvent.Remove(sub_); }

void LocalizedText::Fill() {
  if (Blank(txtTag)) return;
  // Plain and rich-text labels are one widget type here; fill it once.
  if (thisText) LocalizationExtention::SetLocalizedTextForTag(thisText, txtTag);
}

void LocalizedImage::Awake() { thisImage = gameObject()->GetComponent<platform::Image>(); }

void LocalizedImage::OnEnable() {
  sub_ = LocalizationManager::OnLanguageChangedEvent.Add([this](const std::string&) { Fill(); }, this);
  // Unlike the label, the image is not filled at once, only by this delayed call.
  Invoke("Fill", 0.01f, &LocalizedImage::Fill);
}

void LocalizedImage::OnDisable() { LocalizationManager::OnLanguageChangedEvent.Remove(sub_); }

void LocalizedImage::Fill() {
  if (Blank(txtTag)) return;
  LocalizationExtention::SetLocalizedImageForTag(thisImage, txtTag);
}

}  // namespace game
