// The in-game alert banner (on StackManager.alertWindow): a message over a full-screen dark
// background. The fade sequence shows why a game is ending: the text fades in while the
// background darkens to 200/255 in 40 steps, the window opens through the screen stack, the
// text stays 1.5 s, fades out, and GamePlayUI.OnAlertEnded is raised; the window then stays
// open (dark, text faded) until the rescue or game-over step closes it. The appearance opens
// the window for 2.5 s with a message. Both run on this component, so they stop when the
// window is hidden.
#pragma once

#include <string>
#include <string_view>

#include "core/Ports.h"
#include "platform/Component.h"
#include "platform/Routine.h"

namespace platform {
class Text;
class Image;
}  // namespace platform

namespace game {

class Alert : public platform::Component, public IAlertMessage {
 public:
  static constexpr int kDarkenSteps = 40;
  static constexpr float kDarkenStepSeconds = 0.025f;

  // Layout data.
  platform::Text* alertText = nullptr;  // rich-text message
  platform::Image* alertBg = nullptr;   // full-screen background behind it

  // Pauses the timed mode's countdown, then sets the reason's text (other values keep the
  // text that is there).
  void SetAlertText(GameOverReason reason);
  void SetAlertTextByTag(std::string_view tag);
  void SetAlertText(std::string text);  // literal
  void Fade();
  void Appear();
  // The literal text, the window shown, then Appear().
  void ShowMessage(std::string text) override;

  platform::Routine FadeSequence();
  platform::Routine AppearSequence();
};

}  // namespace game
