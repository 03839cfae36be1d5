// The rescue offer ("Rescue"): why the game is ending ("txt-rescue-reason"), a question, a
// free rescue by video ("btn-watch-video", with an opacity group) and one for 200 coins
// ("btn-rescue-coins", the price beside a coin), and close. Behind it a full-screen dark
// backdrop ("BlackBg", hidden until the alert hands over to it).
//
// The rescue component (core) on the root takes the three buttons.
#include <string>

#include "app/Kit.h"
#include "app/screens/Screens.h"
#include "core/NumberText.h"
#include "ui/Rescue.h"
#include "economy/PriceTag.h"
#include "platform/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

namespace app::screens {

using namespace app::kit;
using platform::Image;
using platform::Text;

GameObject* BuildRescue(Scene& scene, GameObject* canvas) {
  Dialog d = MakeDialog(scene, canvas, "Rescue", "txt-rescue-title", {600, 640});
  GameObject* backdrop = Fill(d.root, "BlackBg");
  AddSolid(backdrop, {0, 0, 0, 200 / 255.f})->raycastTarget = true;
  backdrop->SetSiblingIndex(0);  // behind the dimming layer and the window
  backdrop->SetActive(false);

  GameObject* reason = Label(d.body, "txt-rescue-reason", "", anchor::Top, {0, -12}, {500, 80}, sizes::Header,
                             colors::Bad);
  reason->GetComponent<Text>()->minFontSize = 28;
  GameObject* message = Label(d.body, "txt-rescue-message", "txt-rescue-message", anchor::Top, {0, -96}, {500, 84},
                              sizes::Body, colors::TextOnPanel);
  message->GetComponent<Text>()->minFontSize = 22;

  GameObject* video = TextButton(d.body, "btn-watch-video", ButtonStyle::Green, "txt-watch-video", anchor::Top,
                                 {0, -206}, {470, 112}, "icons/video");
  video->AddComponent<platform::CanvasGroup>();

  GameObject* coins = TextButton(d.body, "btn-rescue-coins", ButtonStyle::Orange, "txt-use-coins", anchor::Top,
                                 {0, -338}, {470, 112});
  // The caption leaves room for the price pill at the right.
  if (GameObject* caption = coins->FindChild("txt-label")) {
    caption->SetSizeDelta({caption->SizeDelta().x - 150, caption->SizeDelta().y});
    caption->SetAnchoredPosition({caption->AnchoredPosition().x - 75, caption->AnchoredPosition().y});
  }
  GameObject* pill = IconPill(coins, "txt-price", "icons/coin", game::FormatNumber(game::Rescue::kCoinPrice), anchor::Right,
                              {-22, 2}, {140, 58}, colors::TextLight);
  // A dimmed button, greyed price and dimmed coin while the balance is short (a tap still
  // opens the shop).
  auto* tag = pill->AddComponent<game::PriceTag>();
  tag->price = game::Rescue::kCoinPrice;
  tag->affordableColor = colors::TextLight;
  tag->button = coins->AddComponent<platform::CanvasGroup>();
  if (GameObject* v = pill->FindChild("txt-value")) tag->amount = v->GetComponent<Text>();
  if (GameObject* i = pill->FindChild("icon")) tag->coinIcon = i->GetComponent<Image>();

  auto* rescue = d.root->AddComponent<game::Rescue>();
  rescue->btnWatchVideo = ButtonOf(video);
  rescue->txtRescueReason = reason->GetComponent<Text>();
  rescue->BlackBg = backdrop;
  platform::Ref<game::Rescue> self(rescue);
  OnClick(video, [self] {
    if (game::Rescue* r = self.Get()) r->OnRescueUsingWatchVideo();
  });
  OnClick(coins, [self] {
    if (game::Rescue* r = self.Get()) r->OnRescueUsingCoins();
  });
  OnClick(d.close, [self] {
    if (game::Rescue* r = self.Get()) r->OnCloseButtonPressed();
  });
  return d.root;
}

}  // namespace app::screens
