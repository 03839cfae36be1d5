// The screens' part of a play field: the overlay controller GamePlayUI (alerts, rescue
// offer, pause button) on the play field's root, with the play field's "btn-pause" bound to
// it. The play-field builder calls this inside its Scene::Construct.
#pragma once

namespace platform {
class GameObject;
}

namespace app {

void AttachPlayFieldOverlay(platform::GameObject* playFieldRoot);

}  // namespace app
