#include "ui/SaveProblemNotice.h"

#include <algorithm>

#include "platform/GameObject.h"
#include "platform/PreferenceStore.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "platform/ui/Canvas.h"

namespace game {

void SaveProblemNotice::Start() {
  if (strip) strip->SetActive(false);
  platform::PreferenceStore* prefs = GetScene().GetServices().prefs;
  if (cause == Cause::StartedAfresh) {
    if (prefs->StartedAfresh()) Show();
    return;
  }
  // The store outlives the scene, so the handler is removed when this component goes.
  sub_ = prefs->OnWritesFailing.Add([this] { Show(); }, this);
  subscribed_ = true;
  if (prefs->WritesFailing()) Show();  // the store could not be written from its opening on
}

void SaveProblemNotice::OnDestroy() {
  if (!subscribed_) return;
  GetScene().GetServices().prefs->OnWritesFailing.Remove(sub_);
  subscribed_ = false;
}

void SaveProblemNotice::Show() {
  left_ = showSeconds + 2 * fadeSeconds;
  if (strip) strip->SetActive(true);
  if (group) group->SetAlpha(0);
}

void SaveProblemNotice::Update() {
  if (left_ <= 0) return;
  // Real time: the notice also goes away while the game's time stands still.
  left_ -= GetScene().GetClock().UnscaledDeltaTime();
  if (left_ <= 0) {
    left_ = 0;
    if (strip) strip->SetActive(false);
    return;
  }
  const float total = showSeconds + 2 * fadeSeconds;
  const float shown = total - left_;
  const float a = std::min({1.f, shown / fadeSeconds, left_ / fadeSeconds});
  if (group) group->SetAlpha(std::max(a, 0.f));
}

}  // namespace game
