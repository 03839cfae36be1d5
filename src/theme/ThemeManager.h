// The theme registry (minimal form): the block pictures of the current theme by sprite tag.
// Only the classic theme for now; an unknown tag is logged once and gets the tag "1" picture.
#pragma once

#include <map>
#include <set>
#include <string>

#include "core/Ports.h"
#include "platform/Singleton.h"

namespace game {

class ThemeManager : public platform::Singleton<ThemeManager>, public IBlockSprites {
 public:
  std::string currentTheme = "Theme1_Classic";

  platform::Sprite GetBlockSpriteWithTag(std::string_view tag) override;

 private:
  platform::Sprite Load(const std::string& tag);
  std::map<std::string, platform::Sprite, std::less<>> cache_;
  std::set<std::string, std::less<>> reported_;
};

}  // namespace game
