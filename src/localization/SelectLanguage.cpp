/*
 * Builds the language entries once in Start and handles the close button. Each entry is
 * instantiated from the template, filled from its language record, and then activated.
 */
#include "localization/SelectLanguage.h"

#include "core/ButtonPress.h"
#include "core/Ports.h"
#include "localization/LanguageButton.h"
#include "localization/LocalizationManager.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/ui/Graphic.h"

namespace game {

void SelectLanguage::Start() {
  LocalizationManager* m = LocalizationManager::Instance();
  // Start runs once, so if either is missing here the list stays empty.
  if (!m || !langaugeSelectionContent) return;
  platform::Scene& scene = GetScene();
  for (const Langauge& language : m->LanguageList) {
    if (!language.isAvailable) continue;
    // The name, language code, flag and label are set inside the lambda, before SetActive below; a
    // failed instantiation returns null and that language is skipped.
    platform::GameObject* entry = scene.Construct([&]() -> platform::GameObject* {
      platform::GameObject* o = scene.Instantiate(LangaugeButtonTemplate, langaugeSelectionContent, false);
      if (!o) return nullptr;
      o->SetName("btn-" + language.LanguageName);
      if (auto* b = o->GetComponent<LanguageButton>()) {
        b->LanguageCode = language.LangaugeCode;
        if (b->FlagImage) b->FlagImage->SetSprite(language.imgFlag);
        if (b->txtLanguageName) b->txtLanguageName->SetText(language.LanguageName);
      }
      o->localScale = {1, 1};
      return o;
    });
    if (entry) entry->SetActive(true);
  }
}

void SelectLanguage::OnCloseButtonPressed() {
  // A press the gate refuses ends here, leaving the screen open.
  if (!press::GateAndClick()) return;
  if (IScreens* screens = Port<IScreens>()) screens->Close(gameObject());
}

}  // namespace game
