/*
 * Links one list entry to LocalizationManager. A tap passes the entry's code to SetLanguage, and
 * the manager's change event comes back to OnLanguageChanged, which sets the mark and the order.
 * The subscription lasts while the entry is enabled.
 */
#include "localization/LanguageButton.h"

#include "localization/LocalizationManager.h"
#include "platform/GameObject.h"
#include "platform/ui/Button.h"
#include "core/ButtonPress.h"

namespace game {

void LanguageButton::Awake() {
  // A button set in the layout wins; otherwise the one on this object is used.
  if (!btnLanguage) btnLanguage = gameObject()->GetComponent<platform::Button>();
  if (btnLanguage) btnLanguage->onClick.Add([this] { OnLanguageButtonPressed(); }, this);
}

void LanguageButton::Start() {
  LocalizationManager* m = LocalizationManager::Instance();
  // An entry created after the last change event would not hear of it, so it asks for the code
  // here.
  OnLanguageChanged(m ? m->getCurrentLanguageCode() : std::string());
}

void LanguageButton::OnEnable() {
  sub_ = LocalizationManager::OnLanguageChangedEvent.Add([this](const std::string& code) { OnLanguageChanged(code); },
                                                          this);
}

void LanguageButton::OnDisable() { LocalizationManager::OnLanguageChangedEvent.Remove(sub_); }

void LanguageButton::OnLanguageChanged(const std::string& code) {
  const bool current = code == LanguageCode;  // exact: "ru" is not "RU"
  if (current) gameObject()->SetAsFirstSibling();
  if (checkMarkImage) checkMarkImage->SetActive(current);
}

void LanguageButton::OnLanguageButtonPressed() {
  if (!press::GateAndClick()) return;
  if (LocalizationManager* m = LocalizationManager::Instance()) m->SetLanguage(LanguageCode);
}

}  // namespace game
