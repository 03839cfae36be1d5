// The screens' fields of the automation protocol's `state` snapshot: "mode", "stack",
// "active" (the active screens, in draw order), "splash" (true while it covers the screen),
// "language", "sound", "music", "vibration", and "alert" (null, or {"text": ...} while the
// alert window is active). A field whose controller is missing is left as it is (null).
#pragma once

#include <nlohmann/json.hpp>

namespace app {

void FillScreenState(nlohmann::json& state);

}  // namespace app
