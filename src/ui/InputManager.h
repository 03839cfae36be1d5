// The input gate: a process-wide flag every button handler asks first. An accepted press
// closes the gate (and disables the UI event dispatcher, so no button, pointer or drag event
// reaches any element, the board included) for a short time, so a double tap cannot trigger
// two actions.
#pragma once

#include "core/Ports.h"
#include "platform/Event.h"
#include "platform/Singleton.h"
#include "platform/ui/EventSystem.h"

namespace game {

class InputManager : public platform::Singleton<InputManager>, public IInputGate {
 public:
  static inline bool isTouchAvailable = true;
  static inline platform::Event<> OnBackButtonPressedEvent;
  platform::Ref<platform::EventSystem> eventSystem;

  void Awake() override;
  void Update() override;

  bool canInput(float delay, bool disableOnAvailable) override;
  void DisableTouchForDelay(float delay) override;
  void DisableTouch();
  void EnableTouch();
  platform::Routine EnbaleTouchAfterDelay(float delay);

 private:
  void SetDispatcher(bool enabled);
  platform::RoutineId reenable_ = 0;
};

}  // namespace game
