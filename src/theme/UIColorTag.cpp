/*
 * Gives a text or image the current theme's colour for its tag. The base class decides when to
 * look the colour up, and Apply in the derived classes writes it to the widget.
 */
#include "theme/UIColorTag.h"

#include "platform/GameObject.h"
#include "platform/ui/Graphic.h"
#include "theme/ThemeManager.h"

namespace game {

void UIColorListener::OnEnable() {
  sub_ = ThemeManager::OnThemeChangedEvent.Add([this](const std::string&) { UpdateColor(); }, this);
  UpdateColor();
  Invoke("UpdateColor", 0.1f, &UIColorListener::UpdateColor);
}

void UIColorListener::OnDisable() {
  ThemeManager::OnThemeChangedEvent.Remove(sub_);
  // Without this, an object disabled within 0.1 s would still have its delayed update pending.
  CancelInvoke("UpdateColor");
}

void UIColorListener::UpdateColor() {
  ThemeManager* m = ThemeManager::Instance();
  if (!m) return;
  if (std::optional<platform::Color> c = m->GetThemeColorWithTag(UIColorTag)) Apply(*c);
}

void UIFontColor::Awake() {
  if (!currentText) currentText = gameObject()->GetComponent<platform::Text>();
}

// An equal colour is skipped, so the repeated updates after enabling do not set the label again.
void UIFontColor::Apply(platform::Color color) {
  if (currentText && !(currentText->color == color)) currentText->SetColor(color);
}

void UIImageColor::Awake() {
  if (!currentImage) currentImage = gameObject()->GetComponent<platform::Image>();
}

void UIImageColor::Apply(platform::Color color) {
  if (currentImage && !(currentImage->color == color)) currentImage->SetColor(color);
}

}  // namespace game
