/*
 * Puts the controller on the root before it searches for the pause button, so a play field without
 * a usable button still gets its controller and loses just the click binding.
 */
#include "app/screens/PlayFieldOverlay.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/ui/Button.h"
#include "ui/GamePlayUI.h"

namespace app {

void AttachPlayFieldOverlay(platform::GameObject* playFieldRoot) {
  if (!playFieldRoot) return;
  auto* ui = playFieldRoot->AddComponent<game::GamePlayUI>();
  platform::GameObject* pause = playFieldRoot->FindInChildren("btn-pause");
  // A missing object and an object without a Button component both end as null here.
  platform::Button* button = pause ? pause->GetComponent<platform::Button>() : nullptr;
  if (!button) {
    platform::Log::Error("The play field has no btn-pause button; the pause screen opens only with the back key");
    return;
  }
  button->onClick.Add([ui] { ui->OnPauseButtonPressed(); }, ui);
}

}  // namespace app
