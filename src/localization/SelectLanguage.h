// The language selection screen: one entry per available language of the language list,
// made from the entry template when the screen first starts (the screen is built once, then
// shown and hidden), named "btn-" + the language's own name. Close (gated, with a click)
// closes it through the screen stack.
#pragma once

#include <string>

#include "platform/Component.h"

namespace platform {
class GameObject;
}

namespace game {

class SelectLanguage : public platform::Component {
 public:
  // Layout data: the prefab path of the entry template (an object with a LanguageButton),
  // and the container the entries are placed in.
  std::string LangaugeButtonTemplate;
  platform::GameObject* langaugeSelectionContent = nullptr;

  void Start() override;
  void OnCloseButtonPressed();
};

}  // namespace game
