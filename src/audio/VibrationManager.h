// The vibration switch and the short buzz of a line clear. The switch is read when the
// manager starts, after it has initialised the device's vibration service; until then
// vibration requests are ignored. Stored as "isVibroEnabled": 1 on, 0 off, absent = on.
#pragma once

#include "core/Ports.h"

#include "platform/Event.h"
#include "platform/Singleton.h"

namespace game {

class VibrationManager : public platform::Singleton<VibrationManager>, public IVibration {
 public:
  static constexpr int kVibrationMilliseconds = 50;

  bool isVibroEnabled = true;
  static inline platform::Event<> OnVibroStatusChangedEvent;

  void Start() override;
  // One 50 ms vibration when the switch is on (and the manager has started).
  void Vibrate() override;
  // Inverts the switch, stores it, raises OnVibroStatusChangedEvent.
  void ToogleVibroStatus();

 private:
  bool started_ = false;
};

}  // namespace game
