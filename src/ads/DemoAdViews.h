// What the demo ad network draws: the full-screen ad screen ("AdScreen") and the banner strip
// ("AdBanner"). The scene builder makes the widgets and fills in these references; the demo
// network drives them and listens to their presses. Without a view the network still works,
// it just draws nothing (unit tests).
#pragma once

#include <string>

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Ref.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

namespace game {

// The full-screen ad: a header marking it as an advertisement, the demo ad art (a tap on it
// is a click), a progress bar with the seconds left, the reward line of a rewarded video, and
// a close button. Lives on the AdScreen object, which is inactive while no ad shows.
class DemoAdScreen : public platform::Component {
 public:
  enum class Mode { Interstitial, Rewarded };

  platform::Ref<platform::CanvasGroup> group;       // fades the screen in
  platform::Ref<platform::Button> closeButton;      // "btn-close"
  platform::Ref<platform::Button> creative;         // the ad art
  platform::Ref<platform::GameObject> progressFill; // stretched over the track up to the progress
  platform::Ref<platform::Text> timer;              // whole seconds left of the video
  platform::Ref<platform::GameObject> timerPill;    // holds the timer; hidden once the video ends
  platform::Ref<platform::GameObject> footer;       // lowered by footerDrop without a reward line
  float footerDrop = 0;
  platform::Ref<platform::GameObject> rewardLine;   // shown for rewarded videos only
  platform::Ref<platform::Text> rewardText;         // "Reward in 3 s" / "Reward earned!"
  platform::Ref<platform::Image> rewardIcon;        // watching / earned pictures below
  platform::Sprite watchingIcon = nullptr;
  platform::Sprite earnedIcon = nullptr;
  platform::Color watchingColor = platform::Color::White();
  platform::Color earnedColor = platform::Color::White();

  platform::Event<> onClosePressed;
  platform::Event<> onCreativePressed;

  void Awake() override;
  void OnDestroy() override;

  void Open(Mode mode, float videoSeconds);
  void Close();
  bool IsOpen() const;
  // Seconds of the video watched so far; `earned`: the reward has been granted.
  void SetProgress(float watched, bool earned);

 private:
  Mode mode_ = Mode::Interstitial;
  float videoSeconds_ = 5;
  int lastShownSecond_ = -1;
  int lastEarned_ = -1;
  float baseFooterY_ = -1e9f;  // the footer's laid-out height, read at the first Open
};

// The banner strip at the bottom centre. Shows the demo creative while the shown banner has
// an ad, and an empty marked band while it has none.
class DemoBannerStrip : public platform::Component {
 public:
  platform::Ref<platform::GameObject> creative;     // the demo banner (a tap on it is a click)
  platform::Ref<platform::GameObject> placeholder;  // shown while no ad fills the strip
  platform::Ref<platform::Button> button;           // on the creative

  platform::Event<> onCreativePressed;

  void Awake() override;
  void OnDestroy() override;
  // `visible`: a banner view is shown; `filled`: it has an ad to show.
  void SetState(bool visible, bool filled);
};

}  // namespace game
