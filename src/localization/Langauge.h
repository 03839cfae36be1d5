// One entry of the language list shown on the language screen, and a placeholder/value pair
// used when filling texts.
#pragma once

#include <string>

#include "platform/render/Sprite.h"

namespace game {

struct Langauge {
  std::string LanguageName;  // the language's own name, shown on its button
  std::string LangaugeCode;  // passed to SetLanguage ("EN", "DE", ...)
  platform::Sprite imgFlag = nullptr;
  bool isAvailable = true;
};

struct SpecialTagReplacer {
  std::string specialTag;
  std::string replaceValue;
  SpecialTagReplacer(std::string tag, std::string value) : specialTag(std::move(tag)), replaceValue(std::move(value)) {}
};

}  // namespace game
