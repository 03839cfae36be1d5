// The notices about the saved progress, each a dark pill near the top of the screen that
// draws above every screen, the splash included, and takes no touch, so play goes on under
// it: "SaveNotice" (progress cannot be saved right now, "txt-save-failed", one line) and
// "DamageNotice" (the store was damaged and started afresh, "txt-save-damaged", a few lines,
// shown longer).
#include "app/Kit.h"
#include "app/screens/Screens.h"
#include "platform/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "ui/SaveProblemNotice.h"

namespace app::screens {

using namespace app::kit;

namespace {

struct NoticeLook {
  const char* name;
  const char* tag;
  float top, width, height;
  float corner;  // the rounding: 84 / 128 makes a one-line strip a pill
  int fontSize;
  bool wrap;
  float showSeconds;
  game::SaveProblemNotice::Cause cause;
};

GameObject* BuildNotice(Scene& scene, GameObject* canvas, const NoticeLook& look) {
  // The screen is active only while the notice shows; the component that shows it lives on
  // the always-active canvas.
  GameObject* root = Screen(scene, canvas, look.name);
  Overlay(root, kNoticeOrder);
  auto* notice = canvas->AddComponent<game::SaveProblemNotice>();
  notice->cause = look.cause;
  notice->showSeconds = look.showSeconds;

  GameObject* strip = Rect(root, "notice-strip", anchor::Top, {0, -look.top}, {look.width, look.height});
  auto* group = root->AddComponent<platform::CanvasGroup>();
  group->interactable = false;
  group->blocksRaycasts = false;
  // Opaque: the notice is read over any screen, a busy play field included.
  platform::Image* bg = AddSliced(strip, "ui/notice", Color::Hex(0x1a1438), look.corner);
  bg->raycastTarget = false;
  GameObject* label = Fill(strip, look.tag, 30, 8, 30, 8);
  platform::Text* t = AddLocalizedText(label, look.tag, look.fontSize, colors::TextLight);
  t->wrap = look.wrap;  // without wrapping, long translations shrink to fit
  t->minFontSize = 18;

  notice->strip = root;
  notice->group = group;
  return root;
}

}  // namespace

GameObject* BuildSaveNotice(Scene& scene, GameObject* canvas) {
  using Cause = game::SaveProblemNotice::Cause;
  // The longer notice covers the top of the screen whole (the score, a lesson's text) while
  // it shows, so nothing under it shows through.
  BuildNotice(scene, canvas, {"DamageNotice", "txt-save-damaged", 116, 684, 180, 0.6f, 28, true, 6.f, Cause::StartedAfresh});
  return BuildNotice(scene, canvas, {"SaveNotice", "txt-save-failed", 130, 660, 84, 84 / 128.f, 30, false, 3.5f, Cause::WritesFailing});
}

}  // namespace app::screens
