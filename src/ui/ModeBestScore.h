// The best score of one mode, shown small on its main-menu button. Read from the preference
// store ("BestScore_" + mode name) each time it is enabled, so it is fresh whenever the menu
// shows; hidden while the mode has no best score above 0.
#pragma once

#include "save/GameMode.h"
#include "platform/Component.h"

namespace platform {
class GameObject;
class Text;
}  // namespace platform

namespace game {

class ModeBestScore : public platform::Component {
 public:
  // Layout data.
  GameMode mode = GameMode::CLASSIC;
  platform::Text* label = nullptr;           // the number
  platform::GameObject* display = nullptr;   // shown only when there is a best score

  void OnEnable() override;
  void Refresh();
};

}  // namespace game
