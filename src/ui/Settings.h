// The settings screen's buttons: the rating prompt (opened over the settings), the language
// list (which replaces the settings), the privacy policy page, and close. The sound, music
// and vibration switches are toggle components of their own.
#pragma once

#include "platform/Component.h"

namespace game {

class Settings : public platform::Component {
 public:
  void OnRateButtonPressed();
  void OnSelectLanguageButtonPressed();
  void OnPrivacyPolicyPressed();
  void OnCloseButtonPressed();
};

}  // namespace game
