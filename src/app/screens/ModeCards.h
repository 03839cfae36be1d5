// The five big mode buttons of the main menu (and of the mode-selection screen): each a
// glossy card with the mode's picture on a dark badge, its name and a one-line description,
// and the mode's best score small at the right. Named as the screen stack's automation and
// MainScreen expect ("btn-classic", "btn-timed", "btn-blast", "btn-other-figures",
// "btn-rotate-figures"), bound to `screen`'s handlers.
#pragma once

namespace platform {
class GameObject;
}
namespace game {
class MainScreen;
}

namespace app::screens {

// Stacks the cards in a column centred in `parent` (card width = parent width - 2 * margin).
void BuildModeCards(platform::GameObject* parent, game::MainScreen* screen, float cardHeight, float spacing,
                    float margin);

}  // namespace app::screens
