#include "localization/SelectLanguage.h"

#include "localization/LanguageButton.h"
#include "localization/LocalizationManager.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/ui/Graphic.h"
#include "ui/ButtonPress.h"
#include "ui/ExtentionMethods.h"

namespace game {

void SelectLanguage::Start() {
  LocalizationManager* m = LocalizationManager::Instance();
  if (!m || !langaugeSelectionContent) return;
  platform::Scene& scene = GetScene();
  for (const Langauge& language : m->LanguageList) {
    if (!language.isAvailable) continue;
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
  if (!press::GateAndClick()) return;
  ExtentionMethods::Deactivate(gameObject());
}

}  // namespace game
