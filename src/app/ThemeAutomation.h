// The themes in the automation `state` snapshot: "theme" (the current theme's name) and
// "themes", the usable themes in list order as {"name", "unlocked", "current", "price"}.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {
class Resources;
}

namespace app {

// The usable themes of the settings asset, read at the first snapshot and kept by the
// session's hooks: the asset does not change while the game runs, and reading and parsing it
// for every snapshot took most of a snapshot's time.
struct ThemeListCache {
  struct Entry {
    std::string name;
    bool free = false;
    int price = 0;
    std::string unlockKey;  // the store key of its unlock status
  };
  const platform::Resources* readFrom = nullptr;  // the resources the list was read from
  std::vector<Entry> themes;
  // The last "themes" answer and what it was made from (each theme's unlock status and the
  // current theme): made again only when one of them has changed.
  std::vector<bool> unlocked;
  std::string current;
  nlohmann::json answer;
  bool answered = false;
};

// Without a cache the settings are read again.
void FillThemeState(nlohmann::json& state, ThemeListCache* cache = nullptr);

}  // namespace app
