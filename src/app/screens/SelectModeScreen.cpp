// The mode-selection screen ("SelectMode"): the mode cards on their own screen with a back
// button. Nothing in the game opens it; the back key closes it.
#include "app/Kit.h"
#include "app/screens/ModeCards.h"
#include "app/screens/Screens.h"
#include "platform/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "ui/MainScreen.h"

namespace app::screens {

using namespace app::kit;
using platform::Image;

GameObject* BuildSelectMode(Scene& scene, GameObject* canvas) {
  GameObject* root = Screen(scene, canvas, "SelectMode");
  AddImage(Fill(root, "Background"), "bg/menu")->raycastTarget = true;
  auto* screen = root->AddComponent<game::MainScreen>();
  GameObject* title = Label(root, "txt-game-title", "txt-game-title", anchor::Top, {0, -60}, {520, 90}, sizes::Header,
                            colors::TextLight);
  title->GetComponent<platform::Text>()->shadowColor = colors::Shadow;
  GameObject* back = IconButton(root, "btn-close", "icons/back", anchor::TopLeft, {70, -70}, 88);
  back->SetPivot({0.5f, 0.5f});
  OnClick(back, [screen] { screen->OnCloseButtonPressed(); });
  GameObject* cards = Fill(root, "Modes", 0, 40, 0, 140);
  BuildModeCards(cards, screen, 124, 22, 40);
  return root;
}

}  // namespace app::screens
