// The settings screen ("Settings"): the sound, music and vibration switches, then the
// language list, the rating prompt and the privacy policy.
#include "app/Kit.h"
#include "app/screens/Screens.h"
#include "audio/MusicButton.h"
#include "audio/SoundButton.h"
#include "audio/VibrationButton.h"
#include "platform/Scene.h"
#include "platform/ui/Button.h"
#include "ui/Settings.h"

namespace app::screens {

using namespace app::kit;
using platform::Image;

namespace {
// Both state pictures of a switch row: the switch and the icon beside it.
template <class Toggle>
void Dress(Toggle* t, const ToggleRowParts& row, Scene& scene, const char* iconOn, const char* iconOff) {
  // Fills just the icon fields, which carry the same names in each toggle class. The fields for
  // the switch picture are named differently per class, so the caller sets those itself.
  t->iconImage = row.icon;
  t->iconOnSprite = LoadSprite(scene, iconOn);
  t->iconOffSprite = LoadSprite(scene, iconOff);
}
}  // namespace

// Builds the dialog in two passes: each switch row gets its own toggle component, which handles
// its own taps, while the three buttons below and the close button all forward to the one Settings
// component on the root.
GameObject* BuildSettings(Scene& scene, GameObject* canvas) {
  Dialog d = MakeDialog(scene, canvas, "Settings", "txt-settings", {620, 880});
  auto* settings = d.root->AddComponent<game::Settings>();
  // This handler and the three at the end capture the bare component pointer, so the Settings
  // component has to live as long as the buttons can be tapped.
  OnClick(d.close, [settings] { settings->OnCloseButtonPressed(); });

  const Vec2 rowSize{528, 100};
  // Loaded once and shared: the three switches use the same on and off pictures, and only the
  // icons beside them differ.
  platform::Sprite on = LoadSprite(scene, "ui/toggle-on");
  platform::Sprite off = LoadSprite(scene, "ui/toggle-off");

  ToggleRowParts sound = ToggleRow(d.body, "btn-sound", "txt-sound", "icons/sound-on", anchor::Top, {0, -24}, rowSize);
  auto* sb = sound.root->AddComponent<game::SoundButton>();
  // SoundButton::Start hooks its tap handler to this button and skips the step when the field is
  // null, so without this line the row would show its state but ignore taps.
  sb->btnSound = ButtonOf(sound.root);
  sb->btnSoundImage = sound.toggle;
  sb->soundOnSprite = on;
  sb->soundOffSprite = off;
  Dress(sb, sound, scene, "icons/sound-on", "icons/sound-off");

  // Rows are 100 high and step down by 116 (-24, -140, -256), which leaves 16 between neighbours.
  ToggleRowParts music = ToggleRow(d.body, "btn-music", "txt-music", "icons/music-on", anchor::Top, {0, -140}, rowSize);
  auto* mb = music.root->AddComponent<game::MusicButton>();
  mb->btnMusic = ButtonOf(music.root);
  mb->btnMusicImage = music.toggle;
  mb->musicOnSprite = on;
  mb->musicOffSprite = off;
  Dress(mb, music, scene, "icons/music-on", "icons/music-off");

  ToggleRowParts vibro =
      ToggleRow(d.body, "btn-vibration", "txt-vibration", "icons/vibration-on", anchor::Top, {0, -256}, rowSize);
  auto* vb = vibro.root->AddComponent<game::VibrationButton>();
  vb->btnVibro = ButtonOf(vibro.root);
  vb->btnVibroImage = vibro.toggle;
  vb->vibroOnSprite = on;
  vb->vibroOffSprite = off;
  Dress(vb, vibro, scene, "icons/vibration-on", "icons/vibration-off");

  // The step from the last switch row is 140 instead of 116, setting the buttons apart as a group;
  // among themselves they return to 116 (-396, -512, -628).
  GameObject* language = TextButton(d.body, "btn-language", ButtonStyle::Blue, "txt-language", anchor::Top,
                                    {0, -396}, {460, 100}, "icons/globe");
  GameObject* rate =
      TextButton(d.body, "btn-rate", ButtonStyle::Orange, "txt-rate-us", anchor::Top, {0, -512}, {460, 100}, "icons/star");
  GameObject* privacy = TextButton(d.body, "btn-privacy", ButtonStyle::Purple, "txt-privacy", anchor::Top, {0, -628},
                                   {460, 100}, "icons/shield");
  OnClick(language, [settings] { settings->OnSelectLanguageButtonPressed(); });
  OnClick(rate, [settings] { settings->OnRateButtonPressed(); });
  OnClick(privacy, [settings] { settings->OnPrivacyPolicyPressed(); });
  return d.root;
}

}  // namespace app::screens
