// One block of an offered shape: its object and its row and column offset inside the shape
// (parsed from the block's name "<any>-<row>-<column>").
#pragma once

#include "platform/GameObject.h"
#include "platform/Ref.h"

namespace game {

struct ShapeBlock {
  platform::Ref<platform::GameObject> block;
  int rowID = 0;
  int columnID = 0;

  ShapeBlock() = default;
  ShapeBlock(platform::GameObject* b, int row, int column) : block(b), rowID(row), columnID(column) {}
};

}  // namespace game
