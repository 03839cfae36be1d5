// The sprite tag of one block of a shape: the theme registry turns it into the block's
// picture ("1" to "9"). Every block object below a shape's root carries one.
#pragma once

#include <string>

#include "platform/Component.h"

namespace game {

class ShapeBlockID : public platform::Component {
 public:
  std::string BlockID;  // the sprite tag
};

}  // namespace game
