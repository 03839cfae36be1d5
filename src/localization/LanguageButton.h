// One entry of the language list: a flag, the language's own name and a check mark on the
// current language. The current language's entry stands first in the list. A tap (gated,
// with a click) makes its language current.
#pragma once

#include <string>

#include "platform/Component.h"
#include "platform/Event.h"

namespace platform {
class Button;
class Image;
class Text;
class GameObject;
}  // namespace platform

namespace game {

class LanguageButton : public platform::Component {
 public:
  // Layout data of the entry template; the list fills in the language.
  platform::Button* btnLanguage = nullptr;
  std::string LanguageCode;
  platform::GameObject* checkMarkImage = nullptr;
  platform::Image* FlagImage = nullptr;
  platform::Text* txtLanguageName = nullptr;

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

  void OnLanguageButtonPressed();
  // Shows the check mark (and moves the entry first) when `code` is its language.
  void OnLanguageChanged(const std::string& code);

 private:
  platform::Event<std::string>::Id sub_ = 0;
};

}  // namespace game
