// A notice about the saved progress: a short strip at the top of the screen that never
// blocks a touch and closes itself after a few seconds. One kind ("txt-save-failed") shows
// at the start of each spell in which the preference store cannot write (it keeps the
// changes in memory and retries; see PreferenceStore); the other ("txt-save-damaged") shows
// at start when the store found its file damaged, moved it aside and started afresh (the
// fresh store has nothing to recover at the next start, so it shows once).
#pragma once

#include "platform/Component.h"
#include "platform/Event.h"

namespace platform {
class CanvasGroup;
class GameObject;
}  // namespace platform

namespace game {

class SaveProblemNotice : public platform::Component {
 public:
  enum class Cause { WritesFailing, StartedAfresh };

  // Layout data.
  Cause cause = Cause::WritesFailing;
  platform::GameObject* strip = nullptr;  // the visible part, inactive while hidden
  platform::CanvasGroup* group = nullptr; // on `strip`; its alpha fades the notice
  float fadeSeconds = 0.25f;
  float showSeconds = 3.5f;

  void Start() override;
  void OnDestroy() override;
  void Update() override;

  // Shows the notice now (the store's failing event calls it).
  void Show();
  bool Showing() const { return left_ > 0; }

 private:
  platform::Event<>::Id sub_ = 0;
  bool subscribed_ = false;
  float left_ = 0;  // seconds until the notice is gone
};

}  // namespace game
