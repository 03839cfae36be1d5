// The play field's part of the automation protocol: the `playfield` object of the state
// snapshot, and the drag_shape / tap_shape commands that play a move through pointer events.
#pragma once

#include <nlohmann/json.hpp>

namespace platform {
class Engine;
}

namespace app {

// {"rows", "columns", "cells", "bombs", "shapes", "score", "moves", "free_rescues", "rescues",
// "time_remaining", "timer_running"}; null when there is no play field.
nlohmann::json PlayFieldState();

// Presses the shape in `container`, moves it in 10 frames so that its first block is over the
// centre of cell (row, column), releases it and runs 1 frame. Answers {"placed": bool} or
// {"ok": false, "error": ...}.
nlohmann::json DragShape(platform::Engine& engine, int container, int row, int column);

// Presses the shape in `container` and releases it at the same spot (1 frame between, 1 after).
// Answers {"shape": its id before the tap} or an error.
nlohmann::json TapShape(platform::Engine& engine, int container);

}  // namespace app
