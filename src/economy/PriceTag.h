// A coin price on a button that shows whether the player can pay it: when the balance is
// short, the whole button dims, the amount turns grey and the coin icon dims. The button
// itself keeps working (a tap still opens the coin shop); this is a look only, refreshed when
// the tag is shown and on every balance change.
#pragma once

#include <functional>

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Math.h"
#include "platform/Ref.h"

namespace platform {
class CanvasGroup;
class Image;
class Text;
}  // namespace platform

namespace game {

class PriceTag : public platform::Component {
 public:
  int price = 0;
  // When set, the price is read from it at every refresh instead (an entry whose price is
  // filled in after it was built).
  std::function<int()> priceSource;
  platform::Ref<platform::CanvasGroup> button;  // the whole button, dimmed while short
  platform::Ref<platform::Text> amount;         // the price's label
  platform::Ref<platform::Image> coinIcon;      // the coin beside it
  platform::Color affordableColor = platform::Color::White();
  platform::Color shortColor = platform::Color::Hex(0xb8b2c8);
  float shortIconAlpha = 0.4f;
  float shortButtonAlpha = 0.5f;

  void OnEnable() override;
  void OnDisable() override;
  void Show(int balance);
  // Shows the current balance (after the price changed).
  void Refresh();
  bool IsShort() const { return short_; }

 private:
  platform::Event<int>::Id sub_ = 0;
  bool short_ = false;
};

}  // namespace game
