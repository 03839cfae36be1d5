// Sprites: vector pictures (SVG files under assets/sprites) known by path. A Sprite is a
// pointer to a library entry that lives as long as the SpriteLibrary; compare sprites by
// pointer. The library knows each sprite's intrinsic size and nine-slice borders without
// rasterising anything; the renderer rasterises a sprite once per size bucket when it is
// first drawn at that size (the next power of two at or above its largest drawn side).
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Math.h"

namespace platform {

struct SpriteAsset {
  std::string path;        // "blocks/Theme1_Classic/1" (relative to assets/sprites, no ".svg")
  std::string file;        // absolute file path
  Vec2 size{1, 1};         // intrinsic size (SVG viewBox / width, height)
  float border[4]{0, 0, 0, 0};  // nine-slice borders in intrinsic units: left, bottom, right, top
  // The colour that stands for the picture (effects in the picture's colour): the SVG root's
  // optional data-key-colour="#rrggbb" attribute; white when there is none.
  Color keyColour = Color::White();
  bool HasBorder() const { return border[0] > 0 || border[1] > 0 || border[2] > 0 || border[3] > 0; }
};
using Sprite = const SpriteAsset*;

class SpriteLibrary {
 public:
  // `spriteDir` is the folder holding the SVG files (assets/sprites).
  explicit SpriteLibrary(std::string spriteDir);

  // The sprite at `path` (with or without ".svg"), loaded once; nullptr (and one error line)
  // when there is no such file.
  Sprite Load(std::string_view path);
  const std::string& Dir() const { return dir_; }

 private:
  std::string dir_;
  std::map<std::string, std::unique_ptr<SpriteAsset>, std::less<>> sprites_;
  std::map<std::string, std::array<float, 4>, std::less<>> slices_;
  bool slicesLoaded_ = false;
};

// Reads width/height/viewBox of an SVG document's root element; false when absent.
bool ReadSvgSize(std::string_view svgText, Vec2& size);
// The SVG root's data-key-colour="#rrggbb"; false (colour untouched) when absent or malformed.
bool ReadSvgKeyColour(std::string_view svgText, Color& colour);

}  // namespace platform
