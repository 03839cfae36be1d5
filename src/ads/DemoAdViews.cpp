/*
 * Draws the demo ads and passes their button presses on as events, leaving it to the listeners to
 * close the ad or count a click. Open sets the mode and length from which SetProgress then works
 * out the bar, the countdown and the reward line, so it has to come first. DemoBannerStrip
 * switches between its creative and its placeholder. A widget reference may be empty; that part is
 * then skipped.
 */
#include "ads/DemoAdViews.h"

#include <algorithm>
#include <cmath>

#include "core/NumberText.h"
#include "core/Ports.h"
#include "localization/LocalizationExtention.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"

namespace game {

// ---- DemoAdScreen --------------------------------------------------------------------------

void DemoAdScreen::Awake() {
  // The handlers capture this, so they are registered with it as owner and OnDestroy can remove
  // them.
  if (platform::Button* b = closeButton.Get()) b->onClick.Add([this] { onClosePressed.Raise(); }, this);
  if (platform::Button* b = creative.Get()) b->onClick.Add([this] { onCreativePressed.Raise(); }, this);
}

void DemoAdScreen::OnDestroy() {
  if (platform::Button* b = closeButton.Get()) b->onClick.RemoveOwner(this);
  if (platform::Button* b = creative.Get()) b->onClick.RemoveOwner(this);
}

void DemoAdScreen::Open(Mode mode, float videoSeconds) {
  mode_ = mode;
  videoSeconds_ = videoSeconds;
  // -1 matches no real second and no earned flag, so the SetProgress call below redraws the texts
  // even if the last ad ended on the same values.
  lastShownSecond_ = -1;
  lastEarned_ = -1;
  gameObject()->SetActive(true);
  if (platform::GameObject* line = rewardLine.Get()) line->SetActive(mode == Mode::Rewarded);
  if (platform::GameObject* f = footer.Get()) {
    // Measured once, while the start value is still in place. With a height of 100 and a drop of
    // 40 an interstitial puts the footer at 60 each time; measuring again would lower it to 20 on
    // the second.
    if (baseFooterY_ < -1e8f) baseFooterY_ = f->AnchoredPosition().y;
    f->SetAnchoredPosition({f->AnchoredPosition().x, baseFooterY_ - (mode == Mode::Rewarded ? 0.f : footerDrop)});
  }
  SetProgress(0, false);
  if (platform::CanvasGroup* g = group.Get()) {
    GetScene().KillTweens(g);
    g->SetAlpha(0);
    platform::TweenSpec in;
    in.property = platform::TweenProperty::Alpha;
    in.toValue = 1;
    in.duration = 0.2f;
    GetScene().StartFade(g, std::move(in));
  }
}

void DemoAdScreen::Close() {
  if (platform::CanvasGroup* g = group.Get()) GetScene().KillTweens(g);
  gameObject()->SetActive(false);
}

bool DemoAdScreen::IsOpen() const { return gameObject()->ActiveSelf(); }

void DemoAdScreen::SetProgress(float watched, bool earned) {
  const float left = std::max(0.f, videoSeconds_ - watched);
  if (platform::GameObject* fill = progressFill.Get()) {
    // The right anchor carries the progress: 2 s of 5 s gives 0.4, so the fill spans 40 % of its
    // parent. A length of 0 counts as fully watched, which avoids the division.
    const float p = videoSeconds_ > 0 ? std::clamp(watched / videoSeconds_, 0.f, 1.f) : 1.f;
    if (fill->AnchorMax().x != p) {
      fill->SetAnchorMin({0, 0});
      fill->SetAnchorMax({p, 1});
      fill->SetSizeDelta({0, 0});
      if (fill->ActiveSelf() != (p > 0)) fill->SetActive(p > 0);
      GetScene().MarkDirty();
    }
  }
  // Rounded up, so 4.2 s left shows 5, 0.1 s shows 1, and 0 appears only at the end.
  const int second = static_cast<int>(std::ceil(left));
  // Both values are compared because the reward can be granted while the displayed second stays
  // the same.
  if (second == lastShownSecond_ && static_cast<int>(earned) == lastEarned_) return;
  lastShownSecond_ = second;
  lastEarned_ = earned;
  if (platform::Text* t = timer.Get()) t->SetText(FormatNumber(second));
  if (platform::GameObject* pill = timerPill.Get(); pill && pill->ActiveSelf() != (second > 0)) pill->SetActive(second > 0);
  if (mode_ != Mode::Rewarded) return;
  if (platform::Image* icon = rewardIcon.Get()) icon->SetSprite(earned ? earnedIcon : watchingIcon);
  if (platform::Text* t = rewardText.Get()) {
    t->SetColor(earned ? earnedColor : watchingColor);
    if (earned) {
      t->SetText(LocalizedTextOf("txt-ad-reward-earned"));
    } else {
      std::string text = LocalizedTextOf("txt-ad-reward-in");
      // Shows at least 1, since the second can reach 0 while earned is still false.
      t->SetText(LocalizationExtention::ReplaceAll(std::move(text), "{num}", FormatNumber(std::max(1, second))));
    }
  }
}

// ---- DemoBannerStrip -----------------------------------------------------------------------

void DemoBannerStrip::Awake() {
  if (platform::Button* b = button.Get()) b->onClick.Add([this] { onCreativePressed.Raise(); }, this);
}

void DemoBannerStrip::OnDestroy() {
  if (platform::Button* b = button.Get()) b->onClick.RemoveOwner(this);
}

void DemoBannerStrip::SetState(bool visible, bool filled) {
  platform::GameObject* self = gameObject();
  if (self->ActiveSelf() != visible) self->SetActive(visible);
  if (platform::GameObject* c = creative.Get(); c && c->ActiveSelf() != filled) c->SetActive(filled);
  // The placeholder is the creative's opposite, so it needs switching exactly when its state
  // equals filled.
  if (platform::GameObject* p = placeholder.Get(); p && p->ActiveSelf() == filled) p->SetActive(!filled);
}

}  // namespace game
