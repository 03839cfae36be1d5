// The first scene: the persistent controllers (screen stack, input gate, game controller,
// routine host, texts, sound, coins, the percentile table, the game's data), the event
// system, and the root canvas (720 x 1280 reference, matching width and height equally) with
// every fixed screen, hidden until opened, and the splash on top. The play field is not part
// of it: StackManager creates it from "Prefabs/UIScreens/NewGamePlay" when a mode is chosen.
#pragma once

namespace platform {
class Engine;
class GameObject;
class Scene;
}  // namespace platform

namespace app {

// The links the option and settings screens open (the game's own site).
inline constexpr const char* kReviewUrlAndroid = "https://www.blockpuzzle-game.example/review/android";
inline constexpr const char* kReviewUrlIos = "https://www.blockpuzzle-game.example/review/ios";
inline constexpr const char* kAboutUrl = "https://www.blockpuzzle-game.example/about";
inline constexpr const char* kPrivacyPolicyUrl = "https://www.blockpuzzle-game.example/privacy";

// Builds the scene into the engine's scene (call once, after Engine::Init). Nothing runs until
// the first frame: StackManager then opens the main menu and the splash starts its timer.
void BuildMainScene(platform::Engine& engine);
// The same on a scene (tests that build their own services). Returns the root canvas.
platform::GameObject* BuildMainScene(platform::Scene& scene);

}  // namespace app
