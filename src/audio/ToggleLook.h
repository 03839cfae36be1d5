// The shared look of the three switch toggles: the state picture (and an optional icon).
#pragma once

#include "platform/render/Sprite.h"
#include "platform/ui/Graphic.h"

namespace game {

inline void ShowToggleState(platform::Image* image, platform::Sprite on, platform::Sprite off, bool enabled) {
  if (image) image->SetSprite(enabled ? on : off);
}

}  // namespace game
