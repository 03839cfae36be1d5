// The in-game help screens under "Prefabs/UIScreens/": the mode pop-ups "Help-TimeMode",
// "Help-Bomb-Mode", "Help-Advance-Mode", "Help-Rotate-Mode" and the hints pop-up "Help-Hints"
// (each a dialog with a picture of the idea, a short text, "btn-got-it" and "btn-close"), and
// the hand demonstration "Help-Classic" (the hand "help-hand" and a caption; it takes no
// touches, so the shape under it can be picked up).
#pragma once

namespace platform {
class Resources;
}

namespace app {

void RegisterHelpScreenPrefabs(platform::Resources& resources);

}  // namespace app
