// The play field screen "Prefabs/UIScreens/NewGamePlay": a 10 x 10 board on a framed panel,
// three shape containers under it, the score bar with the pause button, the countdown bar
// (TIMED only) and the three paid hint buttons, with every controller of one game on it.
#pragma once

namespace platform {
class GameObject;
class Resources;
class Scene;
}  // namespace platform

namespace app {

inline constexpr const char* kPlayFieldPrefab = "Prefabs/UIScreens/NewGamePlay";

// Registers the play field's builder under kPlayFieldPrefab.
void RegisterPlayFieldPrefab(platform::Resources& resources);
// The play field's object tree as the prefab builds it (for layouts derived from it, such as
// the tutorial's); call inside Scene::Construct.
platform::GameObject* BuildPlayFieldLayout(platform::Scene& scene);

}  // namespace app
