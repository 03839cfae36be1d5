/*
 * Turns star presses into a count and acts on it at confirmation. Awake binds each star's click to
 * OnStarPressed, which finds the star's place in the list, stores the count and repaints the row.
 * Confirm reads that count, swaps the prompt for the thanks and decides whether to open the review
 * link. The confirm button's picture follows the same count.
 */
#include "ui/RateScreen.h"

#include <algorithm>

#include "economy/RateManager.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "platform/services/DeviceServices.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "ui/ExtentionMethods.h"
#include "ui/GameInfo.h"

namespace game {

namespace {
// The picture of a star button: its own image, or the first one below it.
platform::Image* StarImage(platform::Button* star) {
  if (!star) return nullptr;
  platform::GameObject* o = star->gameObject();
  // A child named "star" that has an image wins; otherwise the button's own image is used.
  if (platform::GameObject* face = o->FindChild("star")) {
    if (auto* img = face->GetComponent<platform::Image>()) return img;
  }
  return o->GetComponent<platform::Image>();
}
}  // namespace

void RateScreen::Awake() {
  for (platform::Button* star : stars) {
    if (!star) continue;
    star->onClick.Add([this, star] { OnStarPressed(star); }, this);
  }
  ShowConfirmFace();
}

void RateScreen::OnStarPressed(platform::Button* star) {
  auto it = std::find(stars.begin(), stars.end(), star);
  if (it == stars.end()) return;
  const int k = static_cast<int>(it - stars.begin());
  const int before = static_cast<int>(countCheckedStars);
  countCheckedStars = static_cast<float>(k + 1);
  for (int i = 0; i < static_cast<int>(stars.size()); ++i) {
    platform::Image* img = StarImage(stars[i]);
    if (!img) continue;
    img->SetSprite(i <= k ? checkedStar : uncheckedStar);
    // A star that lights up pops in, one after the other from the left.
    if (i <= k && i >= before) {
      platform::GameObject* face = img->gameObject();
      GetScene().KillTweens(face);
      face->localScale = {0.6f, 0.6f};
      platform::TweenSpec pop;
      pop.property = platform::TweenProperty::Scale;
      pop.to = {1, 1};
      pop.duration = 0.28f;
      // Counted from the first newly lit star: going from 1 star to 4 (before = 1, k = 3) delays
      // indices 1, 2 and 3 by 0, 0.04 and 0.08 s. Choosing fewer stars pops none.
      pop.delay = 0.04f * static_cast<float>(i - before);
      pop.ease = platform::Ease::OutBack;
      GetScene().StartTween(face, std::move(pop));
    }
  }
  ShowConfirmFace();
}

void RateScreen::Confirm() {
  if (countCheckedStars == 0) return;
  if (thanksText) thanksText->SetActive(true);
  if (confirm) confirm->gameObject()->SetActive(false);
  if (labelText) labelText->SetActive(false);
  for (platform::Button* star : stars)
    if (star) star->gameObject()->SetActive(false);
  // Tracking ends for low ratings too: 2 stars stop here, while 3 go on to the link.
  if (RateManager* rate = RateManager::Instance()) rate->DisableTracking();
  if (countCheckedStars >= 3) {
    if (!GameInfo::ReviewURL.empty()) GetScene().GetServices().links->Open(GameInfo::ReviewURL);
  }
}

void RateScreen::Close() { ExtentionMethods::Deactivate(gameObject()); }

void RateScreen::ShowConfirmFace() {
  if (!confirm) return;
  platform::Sprite face = countCheckedStars > 0 ? confirmReadySprite : confirmIdleSprite;
  // With no sprite set for this state, the button keeps its current picture.
  if (!face) return;
  if (auto* img = confirm->gameObject()->GetComponent<platform::Image>()) img->SetSprite(face);
}

}  // namespace game
