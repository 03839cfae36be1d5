// The notice that progress cannot be saved ("SaveNotice"): a dark pill near the top of the
// screen with the "txt-save-failed" text. It draws above every screen,
// the splash included, and takes no touch, so play goes on under it.
#include "app/Kit.h"
#include "app/screens/Screens.h"
#include "platform/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "ui/SaveProblemNotice.h"

namespace app::screens {

using namespace app::kit;

GameObject* BuildSaveNotice(Scene& scene, GameObject* canvas) {
  // The screen is active only while the notice shows; the component that shows it lives on
  // the always-active canvas.
  GameObject* root = Screen(scene, canvas, "SaveNotice");
  Overlay(root, kNoticeOrder);
  auto* notice = canvas->AddComponent<game::SaveProblemNotice>();

  GameObject* strip = Rect(root, "notice-strip", anchor::Top, {0, -130}, {660, 84});
  auto* group = root->AddComponent<platform::CanvasGroup>();
  group->interactable = false;
  group->blocksRaycasts = false;
  platform::Image* bg = AddSliced(strip, "ui/badge", Color::Hex(0x2b2160, 0.94f), 84 / 128.f);
  bg->raycastTarget = false;
  GameObject* label = Fill(strip, "txt-save-failed", 30, 6, 30, 6);
  platform::Text* t = AddLocalizedText(label, "txt-save-failed", 30, colors::TextLight);
  t->wrap = false;  // one line; long translations shrink to fit
  t->minFontSize = 18;

  notice->strip = root;
  notice->group = group;
  return root;
}

}  // namespace app::screens
