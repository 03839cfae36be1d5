// Colour-tag listeners: a text label (UIFontColor) or an image (UIImageColor) that takes the
// current theme's colour for its tag, so a theme recolours the interface as well as the
// blocks (the score, the board's rim and wells, the play background, the accents). While
// enabled each listens for theme changes; on enabling it takes the colour at once and again
// 0.1 s later. A theme without the tag leaves the widget as it is (its built colour).
#pragma once

#include <string>

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Math.h"

namespace platform {
class Image;
class Text;
}  // namespace platform

namespace game {

class UIColorListener : public platform::Component {
 public:
  std::string UIColorTag;

  void OnEnable() override;
  void OnDisable() override;
  // Takes the current theme's colour for the tag.
  void UpdateColor();

 protected:
  virtual void Apply(platform::Color color) = 0;

 private:
  platform::Event<std::string>::Id sub_ = 0;
};

class UIFontColor : public UIColorListener {
 public:
  platform::Text* currentText = nullptr;  // the label on the same object unless set
  void Awake() override;

 protected:
  void Apply(platform::Color color) override;
};

class UIImageColor : public UIColorListener {
 public:
  platform::Image* currentImage = nullptr;  // the image on the same object unless set
  void Awake() override;

 protected:
  void Apply(platform::Color color) override;
};

}  // namespace game
