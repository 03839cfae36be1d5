// The utilities through which every part fills labels with localized text. A text set here
// does not follow later language changes, except through a LocalizedText (SetTag).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "localization/Langauge.h"

namespace platform {
class GameObject;
class Text;
class Image;
}  // namespace platform

namespace game {

class LocalizationExtention {
 public:
  // Table text of the tag with every backslash-n pair turned into a line break ("" if absent).
  static void SetLocalizedTextForTag(platform::Text* label, std::string_view tag);
  static void SetLocalizedTextForTag(platform::GameObject* object, std::string_view tag);
  // Table text with each pair's placeholder replaced, pairs in order; no line-break turning.
  static void SetLocalizedTextForTag(platform::Text* label, std::string_view tag,
                                     const std::vector<SpecialTagReplacer>& replacers);
  static void SetLocalizedTextForTag(platform::GameObject* object, std::string_view tag,
                                     const std::vector<SpecialTagReplacer>& replacers);
  // Gives the label's LocalizedText this tag and refreshes it (it then follows changes).
  static void SetTag(platform::Text* label, std::string_view tag);
  static void SetTag(platform::GameObject* object, std::string_view tag);
  // The localized sprite of the tag when one exists; otherwise the image is unchanged.
  static void SetLocalizedImageForTag(platform::Image* image, std::string_view tag);
  static void SetText(platform::Text* label, std::string text);

  // Helpers used by the above.
  static std::string TurnLineBreaks(std::string_view raw);
  static std::string ReplaceAll(std::string text, std::string_view what, std::string_view with);
};

}  // namespace game
