#include "ui/HelpPopup.h"

#include "core/PlayField.h"
#include "core/Ports.h"
#include "platform/Scene.h"

namespace game {

void HelpPopup::OnCloseButtonPressed() {
  if (IInputGate* gate = Port<IInputGate>(); gate && !gate->canInput(0.25f, true)) return;
  if (ISoundEffects* sound = Port<ISoundEffects>()) sound->PlayButtonClickSound();
  if (IScreens* screens = Port<IScreens>()) screens->Close(gameObject());
  else gameObject()->SetActive(false);
}

void HelpPopup::OnEnable() { shown_ = true; }

void HelpPopup::OnDisable() {
  if (!shown_ || IsDestroying()) return;
  shown_ = false;
  // A pop-up closed while no play field is left (it was replaced or removed) does nothing.
  if (PlayField field = PlayField::Open(); field && !field.IsDestroying()) field.OnHelpPopupClosed();
  GetScene().Destroy(gameObject());
}

}  // namespace game
