/*
 * Runs the announcement as a chain: Show starts the group's fade, its completion starts the
 * label's fade, and that completion starts the Countdown routine. Countdown then asks YandexAds
 * for the interstitial, restarts its level timer and hides the overlay. A missing group or label
 * shortens the chain instead of breaking it, so the countdown still runs.
 */
#include "ads/AdOverlay.h"

#include <string>

#include "ads/YandexAds.h"
#include "core/NumberText.h"
#include "core/Ports.h"
#include "platform/Log.h"
#include "platform/Scene.h"

namespace game {

void AdOverlay::Awake() {
  if (!showing_) ResetGroup();
}

void AdOverlay::ResetGroup() {
  if (platform::CanvasGroup* g = canvasGroup.Get()) {
    g->SetAlpha(0.f);
    g->interactable = false;
    g->blocksRaycasts = false;
    GetScene().MarkDirty();
  }
}

void AdOverlay::Hide() {
  showing_ = false;
  ResetGroup();
  // Out of the way of the screens' bookkeeping while hidden; Show activates it again.
  gameObject()->SetActive(false);
}

void AdOverlay::SetCount(int n) {
  if (platform::Text* t = text.Get()) t->SetText(platform::FormatIndexed("{0} {1}", {locale, FormatNumber(n)}));
}

void AdOverlay::Show() {
  platform::Scene& scene = GetScene();
  showing_ = true;
  gameObject()->SetActive(true);  // (first activation: Awake runs here and keeps the flag)
  // A countdown left over from an earlier Show would go on beside the new one and ask for the
  // interstitial too early.
  StopAllRoutines();
  platform::CanvasGroup* g = canvasGroup.Get();
  platform::Text* t = text.Get();
  if (g) scene.KillTweens(g);
  if (t) scene.KillTweens(t);

  locale = LocalizedTextOf("ad-break");
  // Needs locale, set just above, and puts the first number in the label before it fades in.
  SetCount(kCountFrom);
  if (t) t->SetAlpha(0.f);
  if (!g) {
    BeginCountdown();
    return;
  }
  g->interactable = true;
  g->blocksRaycasts = true;

  // Group in, then label in, then the countdown.
  platform::Ref<AdOverlay> self(this);
  platform::TweenSpec groupIn;
  groupIn.property = platform::TweenProperty::Alpha;
  groupIn.toValue = 1.f;
  groupIn.duration = kFadeSeconds;
  groupIn.ease = platform::Ease::Linear;
  groupIn.onComplete = [self] {
    AdOverlay* o = self.Get();
    // The overlay may be gone by the time a fade ends, so the callbacks hold a Ref and look it up
    // again instead of keeping a raw pointer.
    if (!o) return;
    platform::Text* label = o->text.Get();
    if (!label) {
      o->BeginCountdown();
      return;
    }
    platform::TweenSpec labelIn;
    labelIn.property = platform::TweenProperty::Alpha;
    labelIn.toValue = 1.f;
    labelIn.duration = kFadeSeconds;
    labelIn.ease = platform::Ease::Linear;
    labelIn.onComplete = [self] {
      if (AdOverlay* again = self.Get()) again->BeginCountdown();
    };
    o->GetScene().StartFade(label, std::move(labelIn));
  };
  scene.StartFade(g, std::move(groupIn));
}

void AdOverlay::BeginCountdown() { StartRoutine(Countdown()); }

platform::Routine AdOverlay::Countdown() {
  for (int n = kCountFrom; n >= 1; --n) {
    SetCount(n);
    co_await platform::WaitSeconds{1.f};
  }
  YandexAds* ads = YandexAds::Instance();
  // ShowInterstitial checks the interval and the permission again, so a countdown can end without
  // an ad.
  if (ads) ads->ShowInterstitial(nullptr);
  ResetGroup();
  if (ads) {
    ads->StopLevelAdCoroutine();
    ads->StartLevelAdCoroutine();
  }
  // Last: deactivating the object ends this routine at its next suspension.
  Hide();
}

}  // namespace game
