/*
 * Reads shape catalogues from XML, caches them for the whole process and builds scene objects from
 * their templates. Load fetches the text and hands it to FromXml, which checks the shapes one at a
 * time so that a bad one does not cost the rest. Instantiate writes each block's row and column
 * into its object name, and ShapeInfo later reads them back from there, so the two must agree on
 * the name format.
 */
#include "core/ShapeBlockList.h"

#include <map>

#include <pugixml.hpp>

#include "core/Ports.h"
#include "core/ShapeBlockID.h"
#include "core/ShapeInfo.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "platform/ui/Graphic.h"

namespace game {

int ShapeTemplate::Rows() const {
  int n = 0;
  // The highest index plus one, so gaps count: blocks in rows 0 and 2 give 3 rows, and no blocks
  // give 0.
  for (const auto& b : blocks) n = std::max(n, b.row + 1);
  return n;
}

int ShapeTemplate::Columns() const {
  int n = 0;
  for (const auto& b : blocks) n = std::max(n, b.column + 1);
  return n;
}

platform::GameObject* ShapeTemplate::Instantiate(platform::Scene& scene, platform::GameObject* parent) const {
  // ShapeInfo is added before any block exists; building inside Construct keeps its Start from
  // running on a root without blocks.
  return scene.Construct([&]() -> platform::GameObject* {
    platform::GameObject* root = scene.CreateObject("Shape-" + std::to_string(shapeID), parent);
    const float w = Columns() * kShapeBlockSize, h = Rows() * kShapeBlockSize;
    root->SetRect({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {w, h});
    // The invisible graphic that takes the presses on the shape (blocks take none).
    auto* hit = root->AddComponent<platform::Image>();
    hit->color = platform::Color::Clear();
    auto* info = root->AddComponent<ShapeInfo>();
    info->ShapeID = shapeID;
    IBlockSprites* theme = nullptr;
    for (const ShapeTemplateBlock& b : blocks) {
      platform::GameObject* o =
          scene.CreateObject("Block-" + std::to_string(b.row) + "-" + std::to_string(b.column), root);
      // Offsets run from the root's top left corner to the block's centre, with rows going down as
      // negative y: row 1, column 2 lands at (140, -84).
      o->SetRect({0, 1}, {0.5f, 0.5f},
                 {b.column * kShapeBlockSize + kShapeBlockSize * 0.5f, -(b.row * kShapeBlockSize + kShapeBlockSize * 0.5f)},
                 {kShapeBlockSize, kShapeBlockSize});
      auto* img = o->AddComponent<platform::Image>();
      img->raycastTarget = false;
      img->sprite = b.sprite;
      // A sprite set on the template wins over the theme's. The theme port is looked up only when
      // a block needs it, and once found it serves the remaining blocks.
      if (!img->sprite) {
        if (!theme) theme = Port<IBlockSprites>();
        if (theme) img->sprite = theme->GetBlockSpriteWithTag(b.tag);
      }
      o->AddComponent<ShapeBlockID>()->BlockID = b.tag;
    }
    return root;
  });
}

// The result points into the vector, so adding or removing entries can leave it dangling. Repeated
// ids are not rejected on loading; the later ones are simply not reached here.
ShapeBlockSpawn* ShapeBlockList::Find(int id) {
  for (auto& e : ShapeBlocks)
    if (e.BlockID == id) return &e;
  return nullptr;
}

const ShapeBlockSpawn* ShapeBlockList::Find(int id) const {
  for (auto& e : ShapeBlocks)
    if (e.BlockID == id) return &e;
  return nullptr;
}

std::shared_ptr<ShapeBlockList> ShapeBlockList::FromXml(std::string_view text, std::string_view source) {
  pugi::xml_document doc;
  pugi::xml_parse_result res = doc.load_buffer(text.data(), text.size());
  pugi::xml_node root = doc.child("ShapeBlockList");
  // Both tests are needed: well-formed XML with a different root element parses without an error.
  if (!res || !root) {
    platform::Log::Error(std::string("Shape catalogue ") + std::string(source) + " is not a catalogue: " +
                         (res ? "no ShapeBlockList element" : res.description()));
    return nullptr;
  }
  auto list = std::make_shared<ShapeBlockList>();
  list->name = root.attribute("name").as_string();
  for (pugi::xml_node s : root.children("Shape")) {
    ShapeBlockSpawn e;
    if (!s.attribute("id")) {
      platform::Log::Error(std::string("Shape without id in ") + std::string(source));
      continue;
    }
    e.BlockID = s.attribute("id").as_int();
    if (e.BlockID < 0) {
      // -1 marks an empty cell or container everywhere a shape id is stored.
      platform::Log::Error("Shape id " + std::to_string(e.BlockID) + " of " + std::string(source) + " is negative; skipped");
      continue;
    }
    // A missing weight counts as 1, while an explicit 0 is accepted and the shape stays in the
    // list.
    e.spawnProbability = s.attribute("weight").as_int(1);
    if (e.spawnProbability < 0 || e.spawnProbability > kMaxShapeWeight) {
      platform::Log::Error("Shape " + std::to_string(e.BlockID) + " of " + std::string(source) + " has a weight outside 0 to " +
                           std::to_string(kMaxShapeWeight) + "; skipped");
      continue;
    }
    e.shapeBlock.shapeID = e.BlockID;
    // Blocks without a tag of their own take the shape's, and "1" is used when neither has one.
    std::string tag = s.attribute("tag").as_string("1");
    bool outside = false;
    for (pugi::xml_node b : s.children("Block")) {
      ShapeTemplateBlock tb;
      tb.row = b.attribute("row").as_int();
      tb.column = b.attribute("column").as_int();
      tb.tag = b.attribute("tag").as_string(tag.c_str());
      // A negative position drops just this block, while one past the upper bounds rejects the
      // whole shape. A missing row or column reads as 0.
      if (tb.row < 0 || tb.column < 0) continue;
      // The count is tested before the push, so 400 blocks are accepted and a 401st rejects the
      // shape.
      if (tb.row >= kMaxShapeSide || tb.column >= kMaxShapeSide || e.shapeBlock.blocks.size() >= kMaxShapeBlocks) {
        outside = true;
        break;
      }
      e.shapeBlock.blocks.push_back(tb);
    }
    if (outside) {
      platform::Log::Error("Shape " + std::to_string(e.BlockID) + " of " + std::string(source) +
                           " reaches beyond the largest board (" + std::to_string(kMaxShapeSide) + " x " +
                           std::to_string(kMaxShapeSide) + "); skipped");
      continue;
    }
    // Also reached when every block was dropped for a negative position. ShapeInfo needs a first
    // block to anchor the shape.
    if (e.shapeBlock.blocks.empty()) {
      platform::Log::Error("Shape " + std::to_string(e.BlockID) + " of " + std::string(source) + " has no blocks");
      continue;
    }
    list->ShapeBlocks.push_back(std::move(e));
  }
  return list;
}

std::shared_ptr<ShapeBlockList> ShapeBlockList::Load(const platform::Resources& resources, std::string_view path) {
  static std::map<std::string, std::shared_ptr<ShapeBlockList>, std::less<>> cache;
  // The asset directory is part of the key, so the same path under two directories gives two
  // separate catalogues.
  std::string key = resources.AssetDir() + "|" + std::string(path);
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  std::optional<std::string> text = resources.LoadText(path);
  if (!text) {
    platform::Log::Error(std::string("Cannot load resource ") + std::string(path));
    return nullptr;
  }
  auto list = FromXml(*text, path);
  // A failed load is not remembered, so the next call tries again.
  if (list) cache[key] = list;
  return list;
}

}  // namespace game
