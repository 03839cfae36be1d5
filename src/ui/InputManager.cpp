/*
 * Keeps a static flag and the event dispatcher's enabled state in step: closing turns both off,
 * opening turns both on. A timed close also starts a routine that opens them again, while a plain
 * close starts none and lasts until EnableTouch runs.
 */
#include "ui/InputManager.h"

#include "platform/Input.h"
#include "platform/Services.h"

namespace game {

void InputManager::Awake() {
  Singleton<InputManager>::Awake();
  // A new input controller starts with the gate open (one per process in the game; tests
  // build many scenes).
  isTouchAvailable = true;
  if (!eventSystem) eventSystem = platform::Ref<platform::EventSystem>(GetScene().FindObjectOfType<platform::EventSystem>(true));
}

void InputManager::Update() {
  const platform::Services& s = GetScene().GetServices();
  if (s.input->BackPressed() && OnBackButtonPressedEvent.HasSubscribers()) OnBackButtonPressedEvent.Raise();
}

void InputManager::SetDispatcher(bool enabled) {
  if (platform::EventSystem* es = eventSystem.Get()) es->SetEnabled(enabled);
}

bool InputManager::canInput(float delay, bool disableOnAvailable) {
  // Read before closing, so the press that closes the gate still gets true.
  bool available = isTouchAvailable;
  if (available && disableOnAvailable) DisableTouchForDelay(delay);
  return available;
}

void InputManager::DisableTouchForDelay(float delay) {
  isTouchAvailable = false;
  SetDispatcher(false);
  // Otherwise the earlier wait would open the gate early: 1 s closes at 0 s and 0.5 s would end at
  // 1 s, not 1.5 s.
  StopRoutine(reenable_);
  reenable_ = StartRoutine(EnbaleTouchAfterDelay(delay));
}

void InputManager::DisableTouch() {
  isTouchAvailable = false;
  SetDispatcher(false);
}

void InputManager::EnableTouch() {
  isTouchAvailable = true;
  SetDispatcher(true);
}

platform::Routine InputManager::EnbaleTouchAfterDelay(float delay) {
  co_await platform::WaitSeconds{delay};
  EnableTouch();
}

}  // namespace game
