#include "theme/ThemeManager.h"

#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "platform/render/Sprite.h"

namespace game {

platform::Sprite ThemeManager::Load(const std::string& tag) {
  return GetScene().GetServices().sprites->Load("blocks/" + currentTheme + "/" + tag);
}

platform::Sprite ThemeManager::GetBlockSpriteWithTag(std::string_view tag) {
  if (auto it = cache_.find(tag); it != cache_.end()) return it->second;
  const bool known = tag.size() == 1 && tag[0] >= '1' && tag[0] <= '9';
  platform::Sprite s = known ? Load(std::string(tag)) : nullptr;
  if (!s) {
    if (reported_.insert(std::string(tag)).second)
      platform::Log::Error("Theme " + currentTheme + " has no block picture for tag '" + std::string(tag) + "'; using tag 1");
    s = tag == "1" ? nullptr : GetBlockSpriteWithTag("1");
  }
  cache_[std::string(tag)] = s;
  return s;
}

}  // namespace game
