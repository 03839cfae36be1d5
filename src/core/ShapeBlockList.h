// A catalogue of shape templates (one per mode family), loaded from XML under assets/shapes.
// A template is data plus a builder: `Instantiate` creates a fresh shape object tree from it
// (root with ShapeInfo, blocks named "Block-<row>-<column>" with their sprite tags). Re-skinning
// changes the templates in place (their block sprites), so shapes built later show the theme.
//
// Catalogue file format:
//   <ShapeBlockList name="standard">
//     <Shape id="7" tag="4" weight="3" figure="square 2x2">
//       <Block row="0" column="0"/> ...   (hierarchy order; the first is the anchor block;
//                                          a Block may carry its own tag="...")
//     </Shape>
//   </ShapeBlockList>
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Sprite.h"

namespace platform {
class GameObject;
class Resources;
class Scene;
}  // namespace platform

namespace game {

// Block width and height, in canvas units, at which shapes are drawn at scale 1.
inline constexpr float kShapeBlockSize = 56.0f;
// Bounds of a catalogue entry: a block's row and column stay inside the largest board (20 x
// 20), a shape has at most one block per cell of it, a weight (pool entries per shape) stays
// small. An entry outside them is logged and skipped.
inline constexpr int kMaxShapeSide = 20;
inline constexpr std::size_t kMaxShapeBlocks = static_cast<std::size_t>(kMaxShapeSide * kMaxShapeSide);
inline constexpr int kMaxShapeWeight = 100;

struct ShapeTemplateBlock {
  int row = 0;
  int column = 0;
  std::string tag = "1";
  platform::Sprite sprite = nullptr;  // the template's picture (re-skin sets it)
};

// The scene-object template of one shape.
struct ShapeTemplate {
  int shapeID = 0;
  std::vector<ShapeTemplateBlock> blocks;  // hierarchy order

  int Rows() const;
  int Columns() const;
  // A new shape object tree (hooks held back until it is complete), child of `parent`.
  platform::GameObject* Instantiate(platform::Scene& scene, platform::GameObject* parent) const;
};

struct ShapeBlockSpawn {
  int BlockID = 0;
  ShapeTemplate shapeBlock;
  int spawnProbability = 1;
};

class ShapeBlockList {
 public:
  std::string name;
  std::vector<ShapeBlockSpawn> ShapeBlocks;

  // The first entry with this id, or nullptr.
  ShapeBlockSpawn* Find(int id);
  const ShapeBlockSpawn* Find(int id) const;

  // Parses a catalogue document; bad entries are logged and skipped. Null when the text is
  // not a catalogue at all.
  static std::shared_ptr<ShapeBlockList> FromXml(std::string_view text, std::string_view source);
  // The catalogue at a resource path ("shapes/standard.xml"), loaded once per process and
  // shared (its templates are re-skinned in place). Null (and an error line) when missing.
  static std::shared_ptr<ShapeBlockList> Load(const platform::Resources& resources, std::string_view path);
};

}  // namespace game
