// The main menu's row of option shortcuts: settings, themes, coin shop, language, rating (the
// store review page, only with network) and two buttons that only click for now (messages,
// share). Every handler but the language one asks the input gate first.
#pragma once

#include "platform/Component.h"

namespace game {

class OptionPanel : public platform::Component {
 public:
  void OnSettingsButtonPressed();
  void OnSelectThemeButtonPressed();
  void OnShopButtonPressed();
  void OnSelectLanguageButtonPressed();
  void OnRateButtonPressed();
  void OnMessagesButtonPressed();
  void OnShareButtonPressed();
};

}  // namespace game
