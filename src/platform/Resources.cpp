/*
 * Finds the asset folder, loads text from it by relative path, and keeps a table of prefab
 * builders by path. LoadText asks the overrides first, then tries files through ResolvePath, which
 * returns an empty string when IsSafeRelativePath refuses the path or no regular file is there.
 */
#include "platform/Resources.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace platform {

namespace fs = std::filesystem;

Resources::Resources(std::string assetDir) : assetDir_(std::move(assetDir)) {}

std::string Resources::DefaultAssetDir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    // For /opt/g/bin/game this tries /opt/g/bin/assets, /opt/g/assets and
    // /opt/g/share/blockpuzzle/assets; the first holding a sprites folder or fonts.xml wins.
    for (fs::path p : {exe.parent_path() / "assets", exe.parent_path().parent_path() / "assets",
                       exe.parent_path() / ".." / "share" / "blockpuzzle" / "assets"}) {
      if (fs::is_directory(p / "sprites", ec) || fs::exists(p / "fonts.xml", ec)) return p.lexically_normal().string();
    }
  }
#ifdef BP_ASSET_DIR
  return BP_ASSET_DIR;
#else
  return "assets";
#endif
}

bool Resources::IsSafeRelativePath(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos) return false;
  if (path.find('\0') != std::string_view::npos) return false;
  size_t start = 0;
  // The bound is inclusive so that a trailing slash is caught: for "a/" the second round starts at
  // 2, the size, and finds an empty part. "a//b" and "a/../b" are refused as well.
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string_view part = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (part == ".." || part == "." || part.empty()) return false;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return true;
}

std::string Resources::ResolvePath(std::string_view path) const {
  if (!IsSafeRelativePath(path)) return {};
  std::error_code ec;
  fs::path p = fs::path(assetDir_) / std::string(path);
  return fs::is_regular_file(p, ec) ? p.string() : std::string();
}

std::optional<std::string> Resources::LoadText(std::string_view path) const {
  // The three override names are checked before the disk, so an override of "a.txt" beats a file
  // "a". A nullopt override makes the text read as missing even if a file exists.
  for (const char* ext : {"", ".xml", ".txt"}) {
    std::string key = std::string(path) + ext;
    if (auto it = overrides_.find(key); it != overrides_.end()) {
      if (it->second) return it->second;
      return std::nullopt;
    }
  }
  for (const char* ext : {"", ".xml", ".txt"}) {
    std::string file = ResolvePath(std::string(path) + ext);
    if (file.empty()) continue;
    std::ifstream in(file, std::ios::binary);
    if (!in) continue;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  return std::nullopt;
}

void Resources::OverrideText(std::string path, std::optional<std::string> text) { overrides_[std::move(path)] = std::move(text); }

void Resources::RegisterPrefab(std::string path, PrefabBuilder builder) { prefabs_[std::move(path)] = std::move(builder); }

const PrefabBuilder* Resources::FindPrefab(std::string_view path) const {
  auto it = prefabs_.find(path);
  return it == prefabs_.end() ? nullptr : &it->second;
}

}  // namespace platform
