// The rating prompt ("RateScreen"): a gold star over the question, five star buttons
// ("star-1" ... "star-5"), the confirm button ("btn-confirm") and, after a confirmation, the
// thanks with an OK button in place of the stars. The rating prompt's component on the root takes the buttons.
#include "app/Kit.h"
#include "app/screens/Screens.h"
#include "ui/RateScreen.h"
#include "platform/Ref.h"
#include "platform/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"

namespace app::screens {

using namespace app::kit;
using platform::Image;
using platform::Text;

GameObject* BuildRateScreen(Scene& scene, GameObject* canvas) {
  Dialog d = MakeDialog(scene, canvas, "RateScreen", "txt-rate-us", {600, 750});
  auto* rate = d.root->AddComponent<game::RateScreen>();
  rate->uncheckedStar = LoadSprite(scene, "ui/star-slot");
  rate->checkedStar = LoadSprite(scene, "icons/star-filled");
  rate->confirmIdleSprite = LoadSprite(scene, ButtonSprite(ButtonStyle::Grey));
  rate->confirmReadySprite = LoadSprite(scene, ButtonSprite(ButtonStyle::Green));

  GameObject* glow = Rect(d.body, "glow", anchor::Top, {0, 18}, {300, 300});
  AddImage(glow, "ui/glow", Color{1, 0.86f, 0.4f, 0.9f});
  GameObject* badge = Rect(d.body, "picture", anchor::Top, {0, -22}, {176, 176});
  AddImage(badge, "icons/star-filled")->preserveAspect = true;

  // The question and the prompt go together when the player has rated.
  GameObject* prompt = Rect(d.body, "Prompt", anchor::Top, {0, -212}, {528, 132});
  GameObject* question = Label(prompt, "txt-question", "txt-rate-title", anchor::Top, {0, 0}, {528, 70}, sizes::Header - 6,
                               colors::TextOnPanel);
  question->GetComponent<Text>()->wrap = false;
  GameObject* message =
      Label(prompt, "txt-message", "txt-rate-message", anchor::Top, {0, -72}, {500, 56}, sizes::Body, colors::TextMuted);
  message->GetComponent<Text>()->minFontSize = 20;
  rate->labelText = prompt;

  // Five stars in a row, each a button whose picture lights up.
  const float star = 96, gap = 6;
  GameObject* row = Rect(d.body, "Stars", anchor::Top, {0, -356}, {5 * star + 4 * gap, star});
  for (int i = 0; i < 5; ++i) {
    GameObject* s = Rect(row, "star-" + std::to_string(i + 1), anchor::Left, anchor::Left, {i * (star + gap), 0}, {star, star});
    Image* hit = AddSolid(s, Color{1, 1, 1, 0});  // the whole square takes the tap
    hit->raycastTarget = true;
    auto* b = s->AddComponent<platform::Button>();
    b->targetGraphic = hit;
    b->pressedScale = 0.88f;
    GameObject* face = Rect(s, "star", anchor::Center, {0, 0}, {star, star});
    AddImage(face, "ui/star-slot")->preserveAspect = true;
    rate->stars.push_back(b);
  }

  // The thanks, with a button that closes the prompt, take the place of all of the above.
  GameObject* thanks = Fill(d.body, "Thanks");
  GameObject* thanksLabel = Label(thanks, "txt-thanks", "txt-rate-thanks", anchor::Top, {0, -214}, {500, 200},
                                  sizes::Header, colors::TextOnPanel);
  thanksLabel->GetComponent<Text>()->minFontSize = 26;
  GameObject* ok = TextButton(thanks, "btn-ok", ButtonStyle::Green, "txt-ok", anchor::Bottom, {0, 8}, {300, 110});
  thanks->SetActive(false);
  rate->thanksText = thanks;

  GameObject* confirm =
      TextButton(d.body, "btn-confirm", ButtonStyle::Grey, "txt-rate", anchor::Bottom, {0, 8}, {360, 110}, "icons/check");
  rate->confirm = ButtonOf(confirm);

  platform::Ref<game::RateScreen> self(rate);
  OnClick(confirm, [self] {
    if (game::RateScreen* r = self.Get()) r->Confirm();
  });
  OnClick(ok, [self] {
    if (game::RateScreen* r = self.Get()) r->Close();
  });
  OnClick(d.close, [self] {
    if (game::RateScreen* r = self.Get()) r->Close();
  });
  return d.root;
}

}  // namespace app::screens
