// Resources by path: text files shipped in the asset folder, and prefabs — builder functions
// registered under a path ("Prefabs/UIScreens/NewGamePlay") that create an object tree and
// set its layout data. Paths are relative, use "/", and never leave the asset folder.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class GameObject;
class Scene;

using PrefabBuilder = std::function<GameObject*(Scene&)>;

class Resources {
 public:
  explicit Resources(std::string assetDir = DefaultAssetDir());

  const std::string& AssetDir() const { return assetDir_; }
  // The asset folder beside the executable when present, else the source tree's.
  static std::string DefaultAssetDir();

  // Text of "<asset dir>/<path>" (tries the path as given, then with ".xml" and ".txt").
  // Empty optional when the file is missing or the path is not a safe relative path.
  std::optional<std::string> LoadText(std::string_view path) const;
  // Absolute file path of an asset, or "" when the path is unsafe or the file is missing.
  std::string ResolvePath(std::string_view path) const;
  static bool IsSafeRelativePath(std::string_view path);

  // Text resources can be replaced in memory (tests, and data generated at run time).
  void OverrideText(std::string path, std::optional<std::string> text);

  void RegisterPrefab(std::string path, PrefabBuilder builder);
  const PrefabBuilder* FindPrefab(std::string_view path) const;
  bool HasPrefab(std::string_view path) const { return FindPrefab(path) != nullptr; }

 private:
  std::string assetDir_;
  std::map<std::string, PrefabBuilder, std::less<>> prefabs_;
  std::map<std::string, std::optional<std::string>, std::less<>> overrides_;
};

}  // namespace platform
