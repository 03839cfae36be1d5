// A lean scene for measuring and previewing the play field (bench_core, playfield_preview):
// the persistent controllers the play field talks to, a root canvas with its event system,
// and a CLASSIC play field, without the menus of the game's first scene.
#pragma once

namespace platform {
class Engine;
}

namespace app {

// Builds the scene into engine.GetScene() (the engine must be initialised).
void BuildGameScene(platform::Engine& engine);

}  // namespace app
