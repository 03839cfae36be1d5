// The pause screen ("Paused"): continue, restart and home, in a pop-up over the play field. It
// draws above the play field even when the pause button shows it without bringing it to the
// front.
#include "app/Kit.h"
#include "app/screens/Screens.h"
#include "platform/Scene.h"
#include "platform/ui/Button.h"
#include "ui/PausedScreen.h"

namespace app::screens {

using namespace app::kit;
using platform::Image;

GameObject* BuildPause(Scene& scene, GameObject* canvas) {
  Dialog d = MakeDialog(scene, canvas, "Paused", "txt-paused", {560, 600});
  Column(d.body, 26);
  Overlay(d.root, kPauseOrder);
  auto* pause = d.root->AddComponent<game::PausedScreen>();
  OnClick(d.close, [pause] { pause->OnCloseButtonPressed(); });

  GameObject* cont = TextButton(d.body, "btn-continue", ButtonStyle::Green, "txt-continue", anchor::Top, {0, -40},
                                {420, 112}, "icons/play");
  GameObject* restart = TextButton(d.body, "btn-restart", ButtonStyle::Blue, "txt-restart", anchor::Top, {0, -176},
                                   {420, 112}, "icons/restart");
  GameObject* home = TextButton(d.body, "btn-home", ButtonStyle::Orange, "txt-home", anchor::Top, {0, -312},
                                {420, 112}, "icons/home");
  OnClick(cont, [pause] { pause->OnCloseButtonPressed(); });
  OnClick(restart, [pause] { pause->OnResetButtonPressed(); });
  OnClick(home, [pause] { pause->OnHomeButtonPressed(); });
  return d.root;
}

}  // namespace app::screens
