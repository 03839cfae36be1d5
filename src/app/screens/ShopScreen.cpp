// The coin shop ("Shop"): the coin balance, the offer (a short video for coins) and
// "btn-watch-ad"; the coin shop's component on the root takes the buttons.
#include "app/Kit.h"
#include "app/screens/Screens.h"
#include "economy/CoinBalance.h"
#include "economy/RUSShop.h"
#include "platform/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"

namespace app::screens {

using namespace app::kit;
using platform::Image;
using platform::Text;

GameObject* BuildShop(Scene& scene, GameObject* canvas) {
  Dialog d = MakeDialog(scene, canvas, "Shop", "txt-shop-title", {600, 790});
  GameObject* glow = Rect(d.body, "glow", anchor::Top, {0, 10}, {300, 300});
  AddImage(glow, "ui/glow", Color{1, 0.86f, 0.4f, 0.9f});
  GameObject* coin = Rect(d.body, "coin", anchor::Top, {0, -40}, {190, 190});
  AddImage(coin, "icons/coin")->preserveAspect = true;
  GameObject* balance = CoinPill(d.body, "Coins", anchor::Top, {0, -248}, {200, 64});
  auto* cb = balance->AddComponent<game::CoinBalance>();
  cb->txtCoinBalance = balance->FindChild("txt-coins")->GetComponent<Text>();

  GameObject* offer = Label(d.body, "txt-shop-offer", "txt-shop-offer", anchor::Top, {0, -326}, {500, 110},
                            sizes::Body, colors::TextOnPanel);
  offer->GetComponent<Text>()->minFontSize = 22;
  // What the player tried to buy and how many coins it still needs (shown only then).
  GameObject* missing = PlainLabel(d.body, "txt-shop-missing", "", anchor::Top, {0, -442}, {520, 60}, sizes::Body,
                                   colors::Bad);
  Text* mt = missing->GetComponent<Text>();
  mt->minFontSize = Text::kLegibleSize;
  mt->inlineSprites = {LoadSprite(scene, "icons/coin")};
  missing->SetActive(false);
  GameObject* watch = TextButton(d.body, "btn-watch-ad", ButtonStyle::Green, "txt-watch", anchor::Bottom, {0, 8},
                                 {400, 112}, "icons/video");
  auto* shop = d.root->AddComponent<game::RUSShop>();
  shop->txtMissing = mt;
  platform::Ref<game::RUSShop> self(shop);
  OnClick(watch, [self] {
    if (game::RUSShop* s = self.Get()) s->OnWatchAdForCoins();
  });
  OnClick(d.close, [self] {
    if (game::RUSShop* s = self.Get()) s->OnCloseButtonPressed();
  });
  return d.root;
}

}  // namespace app::screens
