// Labels and images that follow the current language: they fill themselves from their tag
// when enabled (and once more 0.01 s later, so labels enabled during start-up catch the
// table) and on every language change while enabled.
#pragma once

#include <string>

#include "platform/Component.h"
#include "platform/Event.h"

namespace platform {
class Text;
class Image;
}  // namespace platform

namespace game {

class LocalizedText : public platform::Component {
 public:
  std::string txtTag;
  platform::Text* thisText = nullptr;     // the plain label on the same object
  platform::Text* thisTmpText = nullptr;  // the rich-text label (the same widget type here)

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Fill();

 private:
  platform::Event<std::string>::Id sub_ = 0;
};

class LocalizedImage : public platform::Component {
 public:
  std::string txtTag;
  platform::Image* thisImage = nullptr;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Fill();

 private:
  platform::Event<std::string>::Id sub_ = 0;
};

}  // namespace game
