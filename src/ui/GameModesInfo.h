// One offered play mode of the main menu: only `gameMode` and `isActive` are read; an entry
// whose isActive is false hides that mode's button.
#pragma once

#include <string>

#include "save/GameMode.h"

namespace game {

struct GameModesInfo {
  std::string modeName;
  GameMode gameMode = GameMode::CLASSIC;
  int modeIndex = 0;
  bool isActive = true;
};

}  // namespace game
