// The shape catalogue reader: any text is refused or gives entries that all lie within the
// bounds (a non-negative id, a weight of 0 to 100, 1 to 400 blocks, each inside the largest
// board), so the extent of every shape is small and the pool it feeds stays bounded.
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "core/ShapeBlockList.h"
#include "platform/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::Log::SetEchoToStderr(false);
  auto list = game::ShapeBlockList::FromXml(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz");
  if (!list) return 0;
  for (const game::ShapeBlockSpawn& e : list->ShapeBlocks) {
    FUZZ_CHECK(e.BlockID >= 0, "id");
    FUZZ_CHECK(e.spawnProbability >= 0 && e.spawnProbability <= game::kMaxShapeWeight, "weight");
    FUZZ_CHECK(!e.shapeBlock.blocks.empty() && e.shapeBlock.blocks.size() <= game::kMaxShapeBlocks, "block count");
    for (const auto& b : e.shapeBlock.blocks)
      FUZZ_CHECK(b.row >= 0 && b.column >= 0 && b.row < game::kMaxShapeSide && b.column < game::kMaxShapeSide, "block cell");
    FUZZ_CHECK(e.shapeBlock.Rows() <= game::kMaxShapeSide && e.shapeBlock.Columns() <= game::kMaxShapeSide, "extent");
    FUZZ_CHECK(list->Find(e.BlockID) != nullptr, "every entry is found by its id");
  }
  return 0;
}
