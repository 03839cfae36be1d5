// The themes in the automation `state` snapshot: "theme" (the current theme's name) and
// "themes", the usable themes in list order as {"name", "unlocked", "current", "price"}.
#pragma once

#include <nlohmann/json.hpp>

namespace app {

void FillThemeState(nlohmann::json& state);

}  // namespace app
