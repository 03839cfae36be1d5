// The tutorial's play field "Prefabs/UIScreens/TutorialGamePlay": the play field's board and
// shape containers with the score, but without pause, coins, hints or countdown; in place of
// the hints a panel with the lesson text ("txt-tutor"), and over the board the line marker
// ("tutor-highlight"), laid over column 2 and turning about the cell (2, 2) onto row 2.
#pragma once

namespace platform {
class Resources;
}

namespace app {

// Draw order of the tutorial's play field and of the help pop-ups over it (see kit::Overlay).
inline constexpr int kTutorialOrder = 1;

void RegisterTutorialPlayFieldPrefab(platform::Resources& resources);

}  // namespace app
