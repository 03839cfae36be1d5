/*
 * Fills the banner's text and plays one of two timed sequences on it. A caller sets the text
 * first, then calls Fade, which leaves the window open and reports its end through an event, or
 * Appear, which closes the window itself.
 */
#include "ui/Alert.h"

#include <algorithm>

#include "core/PlayField.h"
#include "core/Ports.h"
#include "localization/LocalizationExtention.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/ui/Graphic.h"
#include "ui/ExtentionMethods.h"
#include "ui/GameController.h"
#include "ui/GamePlayUI.h"
#include "ui/PlayFieldClock.h"

namespace game {

void Alert::SetAlertText(GameOverReason reason) {
  if (GameController::gameMode() == GameMode::TIMED)
    PausePlayFieldClock();
  switch (reason) {
    case GameOverReason::OUT_OF_MOVES:
    case GameOverReason::BOMB_COUNTER_ZERO:
    case GameOverReason::TIME_OVER:
      LocalizationExtention::SetLocalizedTextForTag(alertText, ReasonTag(reason));
      break;
  }
}

void Alert::SetAlertTextByTag(std::string_view tag) { LocalizationExtention::SetLocalizedTextForTag(alertText, tag); }

void Alert::SetAlertText(std::string text) { LocalizationExtention::SetText(alertText, std::move(text)); }

void Alert::ShowMessage(std::string text) {
  SetAlertText(std::move(text));
  // Made active before Appear, because the sequence runs on this component and needs its object
  // showing.
  gameObject()->SetActive(true);
  Appear();
}

void Alert::Fade() { StartRoutine(FadeSequence()); }

void Alert::Appear() {
  // A message that appears on its own is shown fully, whatever an earlier fade left.
  if (alertText) alertText->SetAlpha(1);
  StartRoutine(AppearSequence());
}

platform::Routine Alert::FadeSequence() {
  platform::Scene& scene = GetScene();
  if (alertText) {
    // Ends a fade still running on the text, so that two do not write its alpha at once.
    scene.KillTweens(alertText);
    scene.StartFade(alertText, {platform::TweenProperty::Alpha, {}, 1.f, 0.5f, 0, platform::Ease::Linear, nullptr});
  }
  // The background darkens over kDarkenSteps * kDarkenStepSeconds of game time, following
  // the clock: waiting step by step would round every step up to a whole frame.
  const double start = scene.GetClock().Time();
  // 40 * 0.025 gives 1 s in all; halfway, at 0.5 s, the background's alpha is half of 200/255,
  // about 0.39.
  const float darkenSeconds = kDarkenSteps * kDarkenStepSeconds;
  const float darkest = kDarkenSteps * 5 / 255.f;
  for (;;) {
    const float done = static_cast<float>(scene.GetClock().Time() - start) / darkenSeconds;
    // The last frame can land past 1 s, hence the clamp. The colour is written before the exit
    // test, so the loop ends only after full darkness is set.
    if (alertBg) alertBg->SetColor({0, 0, 0, darkest * std::min(done, 1.f)});
    if (done >= 1.f) break;
    co_await platform::WaitFrame{};
  }
  ExtentionMethods::Activate(gameObject());
  co_await platform::WaitSeconds{1.5f};
  if (alertText) {
    scene.KillTweens(alertText);
    scene.StartFade(alertText, {platform::TweenProperty::Alpha, {}, 0.f, 0.5f, 0, platform::Ease::Linear, nullptr});
  }
  // As long as the fade-out above, so the event comes once the text is gone.
  co_await platform::WaitSeconds{0.5f};
  // Looked up only after the waits, since the play field may have closed meanwhile; without it no
  // event is raised.
  if (GamePlayUI* ui = OpenPlayFieldPart<GamePlayUI>())
    if (ui->OnAlertEnded.HasSubscribers()) ui->OnAlertEnded.Raise();
}

platform::Routine Alert::AppearSequence() {
  // Puts the window on the screen stack, which SetActive in ShowMessage does not do; the
  // Deactivate below takes it off again.
  ExtentionMethods::Activate(gameObject());
  co_await platform::WaitSeconds{2.5f};
  ExtentionMethods::Deactivate(gameObject());
}

}  // namespace game
