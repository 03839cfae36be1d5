// The widget showcase: one screen that exercises every drawing path of the engine (a
// stretched background, labels in all eleven languages with the fonts the font set picks, a
// grid of block sprites, a nine-sliced panel, a button that fires a particle burst, rich text
// with an inline icon, a looping tween and an animated fill bar). Used for headless
// screenshots while the game's screens are built, and by the render tests.
//
// Object names the tests rely on: "Showcase" (the canvas), "Background", "Title", "Coins",
// "Blocks" with "Block-1" ... "Block-9" and "Block-bomb", "Panel" with "Languages" and one
// "Lang-XX" label per language code, "Tweener", "Bar" with "BarFill", "PlayButton" (with
// "Icon" and "Label"), "Burst", and the root "EventSystem".
#pragma once

namespace platform {
class GameObject;
class Scene;
}  // namespace platform

namespace app {

// Builds the showcase inside scene.Construct and returns its canvas. Missing sprites are
// logged and drawn as dim placeholders; missing string tables leave their labels empty.
platform::GameObject* BuildShowcase(platform::Scene& scene);

}  // namespace app
