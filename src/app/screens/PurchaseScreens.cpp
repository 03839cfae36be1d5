// The purchase-result screens ("PurchaseSuccess", "PurchaseFail"): a picture, the message and
// an OK button. Nothing in the game opens them yet.
#include "app/Kit.h"
#include "app/screens/Screens.h"
#include "platform/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "ui/PurchaseFail.h"
#include "ui/PurchaseSuccess.h"

namespace app::screens {

using namespace app::kit;
using platform::Image;

namespace {
// Result is the component type that takes the buttons. It must have OnCloseButtonPressed and
// OnOkButtonPressed, which are called by name, so the two result components need no common base
// class.
template <class Result>
GameObject* BuildResult(Scene& scene, GameObject* canvas, const char* name, const char* titleTag, const char* picture,
                        Color pictureTint, const char* messageTag) {
  Dialog d = MakeDialog(scene, canvas, name, titleTag, {560, 600});
  // Added before the buttons are bound, because both click handlers capture this pointer.
  auto* result = d.root->AddComponent<Result>();
  OnClick(d.close, [result] { result->OnCloseButtonPressed(); });
  // Offsets run down from the body's top: the picture covers 10 to 160 and the message starts at
  // 172, which leaves a gap of 12. A taller picture needs the message moved down too.
  GameObject* pic = Rect(d.body, "picture", anchor::Top, {0, -10}, {150, 150});
  AddImage(pic, picture, pictureTint)->preserveAspect = true;
  GameObject* message = Label(d.body, "txt-message", messageTag, anchor::Top, {0, -172}, {470, 120}, sizes::Body + 2,
                              colors::TextOnPanel);
  message->GetComponent<platform::Text>()->minFontSize = 22;
  GameObject* ok = TextButton(d.body, "btn-ok", ButtonStyle::Green, "txt-ok", anchor::Bottom, {0, 8}, {300, 104});
  OnClick(ok, [result] { result->OnOkButtonPressed(); });
  return d.root;
}
}  // namespace

GameObject* BuildPurchaseSuccess(Scene& scene, GameObject* canvas) {
  return BuildResult<game::PurchaseSuccess>(scene, canvas, "PurchaseSuccess", "txt-shop", "icons/trophy",
                                            Color::White(), "txt-purchase-success");
}

// Differs from the success screen in its component, icon, tint and message; the title tag is the
// same.
GameObject* BuildPurchaseFail(Scene& scene, GameObject* canvas) {
  return BuildResult<game::PurchaseFail>(scene, canvas, "PurchaseFail", "txt-shop", "icons/close", colors::Bad,
                                         "txt-purchase-fail");
}

}  // namespace app::screens
