// The in-game alert ("AlertWindow"): a large message ("txt-alert") over a full-screen dark
// background ("alertBg") that the alert darkens itself. The window is shown directly before
// it is opened through the screen stack, so it draws above the play field on its own; its
// opening is a short pulse of the message and its closing a quick fade.
#include "app/Kit.h"
#include "app/screens/Screens.h"
#include "platform/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "ui/Alert.h"
#include "ui/PopupAnimation.h"

namespace app::screens {

using namespace app::kit;
using platform::Image;
using platform::AnimClip;
using platform::Ease;
using platform::TweenProperty;

GameObject* BuildAlert(Scene& scene, GameObject* canvas) {
  GameObject* root = Screen(scene, canvas, "AlertWindow");
  Overlay(root, kAlertOrder);
  auto* alert = root->AddComponent<game::Alert>();

  GameObject* bg = Fill(root, "alertBg");
  alert->alertBg = AddSolid(bg, {0, 0, 0, 0});
  alert->alertBg->raycastTarget = true;  // the board takes no touch while the alert shows

  GameObject* banner = Rect(root, "Banner", anchor::Center, {0, 60}, {680, 260});
  banner->AddComponent<platform::CanvasGroup>();
  GameObject* text = Fill(banner, "txt-alert", 20, 10, 20, 10);
  alert->alertText = AddText(text, "", 64, colors::TextLight);
  alert->alertText->minFontSize = 34;
  alert->alertText->shadowColor = Color::Hex(0x120a3a, 0.85f);
  alert->alertText->shadowOffset = {0, -5};
  alert->alertText->inlineSprites = {LoadSprite(scene, "icons/coin")};
  alert->alertText->color.a = 0;  // the fade brings it in

  auto* animator = banner->AddComponent<platform::Animator>();
  AnimClip open;  // a pulse: the message swells a little and settles
  open.keys.push_back({TweenProperty::Scale, true, {1, 1}, {1.12f, 1.12f}, 0, 0, 0.14f, 0, Ease::OutQuad});
  open.keys.push_back({TweenProperty::Scale, false, {}, {1, 1}, 0, 0, 0.22f, 0.14f, Ease::OutBack});
  AnimClip close;
  close.keys.push_back({TweenProperty::Alpha, false, {}, {}, 0, 0, 0.18f, 0, Ease::InQuad});
  animator->clips["Open"] = open;
  animator->clips["Close"] = close;

  auto* pop = root->AddComponent<game::PopupAnimation>();
  pop->WindowContent = banner;
  pop->UseBackgroundFadeEffect = false;  // the alert drives its background itself
  return root;
}

}  // namespace app::screens
