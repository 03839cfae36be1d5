/*
 * Turns pointer events into calls of the click list and into a pressed look. Every change of look
 * goes through ApplyLook, and held_ remembers whether the shrink is in place, so that it is
 * applied once and undone once.
 */
#include "platform/ui/Button.h"

#include "platform/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

namespace platform {

void Button::Awake() {
  if (!targetGraphic) targetGraphic = gameObject()->GetComponent<Graphic>();
  restScale_ = gameObject()->localScale;
  ApplyLook(false);
}

bool Button::IsInteractable() const {
  if (!interactable) return false;
  for (GameObject* o = gameObject(); o; o = o->Parent())
    if (auto* g = o->GetComponent<CanvasGroup>(); g && !g->interactable) return false;
  return true;
}

void Button::SetInteractable(bool v) {
  interactable = v;
  ApplyLook(false);
}

void Button::Click() {
  if (IsInteractable()) onClick.Raise();
}

void Button::ApplyLook(bool pressed) {
  if (targetGraphic) {
    Color tint = !interactable ? disabledColor : pressed ? pressedColor : normalColor;
    // The graphic keeps its own alpha, so changing the tint does not disturb a fade.
    targetGraphic->SetColor({tint.r, tint.g, tint.b, targetGraphic->color.a});
  }
  GameObject* o = gameObject();
  // The rest scale is read at press time, so a scale set after Awake is restored too. Without
  // held_, a second press would shrink 0.95 to 0.9025.
  if (pressed && !held_) {
    restScale_ = o->localScale;
    o->localScale = restScale_ * pressedScale;
    held_ = true;
    GetScene().MarkDirty();
  } else if (!pressed && held_) {
    o->localScale = restScale_;
    held_ = false;
    GetScene().MarkDirty();
  }
}

// FindHandler passes over disabled components, so the release would not arrive and the shrink
// would stay.
void Button::OnDisable() {
  if (held_) ApplyLook(false);
}

void Button::OnPointerDown(PointerEventData&) {
  if (IsInteractable()) ApplyLook(true);
}

// Not gated by IsInteractable, so a button switched off while held still returns to rest.
void Button::OnPointerUp(PointerEventData&) { ApplyLook(false); }

void Button::OnPointerClick(PointerEventData&) { Click(); }

}  // namespace platform
