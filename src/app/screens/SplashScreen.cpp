// The splash ("Splash"): the menu background, the logo, the title and a quiet loading sign,
// over everything (its own draw order) and taking every touch until it has faded out.
#include "app/Kit.h"
#include "app/screens/Screens.h"
#include "platform/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "ui/LoadingIndicator.h"

namespace app::screens {

using namespace app::kit;
using platform::Image;
using platform::Text;

// Builds the objects only; nothing here starts or times the fade.
GameObject* BuildSplash(Scene& scene, GameObject* canvas) {
  GameObject* root = scene.CreateObject("Splash", canvas);
  root->Stretch();
  Overlay(root, kSplashOrder);
  // Placed on the root so that the background, logo, texts and dots can fade as one group.
  root->AddComponent<platform::CanvasGroup>();
  // This full-size image is what catches the touches; without its raycastTarget they could reach
  // the screen below.
  AddImage(Fill(root, "Background"), "bg/menu")->raycastTarget = true;

  GameObject* logo = Rect(root, "Logo", anchor::Center, {0, 150}, {560, 280});
  AddImage(logo, "logo/logo")->preserveAspect = true;
  GameObject* title = Label(root, "txt-game-title", "txt-game-title", anchor::Center, {0, -40}, {660, 110}, 84,
                            colors::TextLight);
  Text* t = title->GetComponent<Text>();
  // Keeps the title on a single line, whatever its length in the current language.
  t->wrap = false;
  t->shadowColor = Color::Hex(0x120a3a, 0.75f);
  t->shadowOffset = {0, -6};

  GameObject* loading = Label(root, "txt-loading", "txt-loading", anchor::Bottom, {0, 210}, {500, 50}, sizes::Small,
                              colors::TextSoft, false);
  loading->GetComponent<Text>()->wrap = false;
  GameObject* dots = Rect(root, "Dots", anchor::Bottom, {0, 150}, {120, 24});
  auto* indicator = dots->AddComponent<game::LoadingIndicator>();
  // Centres the dots on their parent: i = 0, 1, 2 gives x = -40, 0, 40. With 18 wide dots the row
  // spans 98 of the 120 available. They enter the indicator's list from left to right.
  for (int i = 0; i < 3; ++i) {
    GameObject* dot = Rect(dots, "dot", anchor::Center, {(i - 1) * 40.f, 0}, {18, 18});
    indicator->dots.push_back(AddImage(dot, "fx/spark", Color::Hex(0xc2adff)));
  }
  return root;
}

}  // namespace app::screens
