// The quit confirmation ("QuitConfirm"): stay or quit. The scene builds it but nothing opens
// it (the back key on the main menu quits at once).
#include "app/Kit.h"
#include "app/screens/Screens.h"
#include "platform/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "ui/QuitconfirmGame.h"

namespace app::screens {

using namespace app::kit;
using platform::Image;

GameObject* BuildQuitConfirm(Scene& scene, GameObject* canvas) {
  Dialog d = MakeDialog(scene, canvas, "QuitConfirm", "txt-quit-title", {580, 500});
  auto* quit = d.root->AddComponent<game::QuitconfirmGame>();
  OnClick(d.close, [quit] { quit->OnStayButtonPressed(); });
  GameObject* message = Label(d.body, "txt-message", "txt-quit-message", anchor::Top, {0, -20}, {480, 140},
                              sizes::Body + 2, colors::TextOnPanel);
  message->GetComponent<platform::Text>()->minFontSize = 22;
  GameObject* stay = TextButton(d.body, "btn-stay", ButtonStyle::Green, "txt-stay", anchor::Bottom, {-124, 8}, {230, 104});
  GameObject* leave = TextButton(d.body, "btn-quit", ButtonStyle::Red, "txt-quit", anchor::Bottom, {124, 8}, {230, 104});
  OnClick(stay, [quit] { quit->OnStayButtonPressed(); });
  OnClick(leave, [quit] { quit->OnQuitButtonPressed(); });
  return d.root;
}

}  // namespace app::screens
