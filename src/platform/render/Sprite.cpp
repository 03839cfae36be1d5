/*
 * Turns sprite paths into cached assets by reading SVG text, not drawing it. Load strips the
 * extension, looks in sprites_, and on a miss reads the file, takes size and key colour from the
 * root tag and adds borders from slices.txt, which is read once on the first miss. Failures are
 * cached as null entries, so a file that appears later is not picked up.
 */
#include "platform/render/Sprite.h"

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Log.h"
#include "platform/Resources.h"

namespace platform {

namespace fs = std::filesystem;

namespace {
// Finds a quoted attribute value by plain text search; the result is a view into tag, empty when
// nothing matches.
std::string_view AttrValue(std::string_view tag, std::string_view name) {
  size_t pos = 0;
  while ((pos = tag.find(name, pos)) != std::string_view::npos) {
    // The name must follow whitespace or start the tag, so a search for width passes over
    // stroke-width.
    bool boundary = pos == 0 || tag[pos - 1] == ' ' || tag[pos - 1] == '\n' || tag[pos - 1] == '\t' || tag[pos - 1] == '\r';
    size_t eq = pos + name.size();
    while (eq < tag.size() && tag[eq] == ' ') ++eq;
    if (boundary && eq < tag.size() && tag[eq] == '=') {
      size_t q = eq + 1;
      while (q < tag.size() && tag[q] == ' ') ++q;
      if (q < tag.size() && (tag[q] == '"' || tag[q] == '\'')) {
        char quote = tag[q];
        size_t end = tag.find(quote, q + 1);
        if (end != std::string_view::npos) return tag.substr(q + 1, end - q - 1);
      }
    }
    pos += name.size();
  }
  return {};
}

// Units are ignored: "64px" gives 64, and text without a leading number gives 0, which ReadSvgSize
// rejects.
float ParseLength(std::string_view s) {
  std::string tmp(s);
  char* end = nullptr;
  float v = std::strtof(tmp.c_str(), &end);
  return end == tmp.c_str() ? 0.f : v;
}
}  // namespace

bool ReadSvgKeyColour(std::string_view svg, Color& colour) {
  size_t start = svg.find("<svg");
  if (start == std::string_view::npos) return false;
  size_t end = svg.find('>', start);
  if (end == std::string_view::npos) return false;
  std::string_view v = AttrValue(svg.substr(start, end - start), "data-key-colour");
  if (v.size() != 7 || v[0] != '#') return false;
  unsigned rgb = 0;
  // from_chars can stop early, so p must reach the end: "#12345g" parses five digits and is
  // refused.
  auto [p, ec] = std::from_chars(v.data() + 1, v.data() + v.size(), rgb, 16);
  if (ec != std::errc() || p != v.data() + v.size()) return false;
  colour = Color::Hex(rgb);
  return true;
}

bool ReadSvgSize(std::string_view svg, Vec2& size) {
  size_t start = svg.find("<svg");
  if (start == std::string_view::npos) return false;
  size_t end = svg.find('>', start);
  if (end == std::string_view::npos) return false;
  std::string_view tag = svg.substr(start, end - start);
  std::string_view vb = AttrValue(tag, "viewBox");
  if (!vb.empty()) {
    std::string t(vb);
    for (char& c : t)
      if (c == ',') c = ' ';
    std::istringstream in(t);
    float x, y, w, h;
    // A viewBox of "0,0,128,64" gives 128 by 64; zero, negative or incomplete values fall through
    // to width and height.
    if (in >> x >> y >> w >> h && w > 0 && h > 0) {
      size = {w, h};
      return true;
    }
  }
  float w = ParseLength(AttrValue(tag, "width"));
  float h = ParseLength(AttrValue(tag, "height"));
  if (w > 0 && h > 0) {
    size = {w, h};
    return true;
  }
  return false;
}

SpriteLibrary::SpriteLibrary(std::string spriteDir) : dir_(std::move(spriteDir)) {}

Sprite SpriteLibrary::Load(std::string_view pathIn) {
  std::string_view path = pathIn;
  if (path.size() > 4 && path.substr(path.size() - 4) == ".svg") path.remove_suffix(4);
  if (auto it = sprites_.find(path); it != sprites_.end()) return it->second.get();
  if (!slicesLoaded_) {
    // Set before reading, so an absent slices.txt is not tried again.
    slicesLoaded_ = true;
    std::ifstream in(fs::path(dir_) / "slices.txt");
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream ls(line);
      std::string name;
      std::array<float, 4> b{};
      // Lines lacking four numbers are skipped, and a repeated name keeps its last borders.
      if (ls >> name >> b[0] >> b[1] >> b[2] >> b[3] && !name.empty() && name[0] != '#') slices_[name] = b;
    }
  }
  std::string key(path);
  if (!Resources::IsSafeRelativePath(key + ".svg")) {
    Log::Error("Sprite path is not a safe relative path: " + key);
    sprites_[key] = nullptr;
    return nullptr;
  }
  fs::path file = fs::path(dir_) / (key + ".svg");
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    Log::Error("Cannot load sprite " + key);
    sprites_[key] = nullptr;
    return nullptr;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  auto asset = std::make_unique<SpriteAsset>();
  asset->path = key;
  asset->file = file.string();
  if (!ReadSvgSize(ss.str(), asset->size)) {
    Log::Error("Sprite " + key + " has no size (viewBox or width/height)");
    asset->size = {64, 64};
  }
  // The result can be ignored because a failed read leaves keyColour at its default.
  ReadSvgKeyColour(ss.str(), asset->keyColour);
  if (auto it = slices_.find(key); it != slices_.end())
    for (int i = 0; i < 4; ++i) asset->border[i] = it->second[static_cast<size_t>(i)];
  // Taken before the move empties asset; the heap object stays put as the map grows, so the
  // pointer remains valid.
  Sprite s = asset.get();
  sprites_[key] = std::move(asset);
  return s;
}

}  // namespace platform
