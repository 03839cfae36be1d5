// A runnable game until the menus exist: the persistent controllers that are built so far, a
// root canvas with its event system, and a CLASSIC play field.
#pragma once

namespace platform {
class Engine;
}

namespace app {

// Builds the scene into engine.GetScene() (the engine must be initialised).
void BuildGameScene(platform::Engine& engine);

}  // namespace app
