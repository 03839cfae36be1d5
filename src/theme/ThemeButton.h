// One entry of the theme list: the theme's title ("Theme-3"), a sample block, and exactly one
// of three action buttons: select (unlocked, not current), unlock with its price (locked) or
// the active marker (current), with a highlight border while the theme is current.
//
// A press (gated, touches then held off for 0.25 s) selects an unlocked theme, also the
// current one again; a locked one is bought: the coins are taken and the unlock stored in
// one batch of the store (a crash leaves both done or neither), then the reward effect and
// sound play and the theme becomes current. Too few coins open the shop and change nothing.
#pragma once

#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/render/Sprite.h"
#include "theme/UITheme.h"

namespace platform {
class GameObject;
class Image;
class Text;
}  // namespace platform

namespace game {

class ThemeButton : public platform::Component {
 public:
  // Layout data of the entry template (all inside the entry; the list fills in the theme).
  platform::Text* txtThemeName = nullptr;
  platform::Image* imgBg = nullptr;
  platform::Image* imgBlockSample = nullptr;
  platform::GameObject* btnSelect = nullptr;
  platform::GameObject* btnUnlock = nullptr;
  platform::GameObject* btnActive = nullptr;
  platform::GameObject* imgBorder = nullptr;
  platform::Sprite gemsIcon = nullptr;  // the coin drawn in the price label
  platform::Text* txtUnlockPrice = nullptr;
  // Optional: a lock shown over the sample while the theme is locked, and images that show
  // the theme's blocks of these tags (a preview of its look).
  platform::GameObject* lockIcon = nullptr;
  std::vector<platform::Image*> imgPalette;
  std::vector<std::string> paletteTags;

  ThemeConfig currentSelectedTheme;
  bool isActiveTheme = false;
  bool isUnlockedTheme = false;

  void OnEnable() override;
  void OnDisable() override;

  void SetTheme(const ThemeConfig& settings, bool unlockStatus, bool isActive);
  void OnThemeButtonPressed();
  void UnlockTheme();
  void UpdateUIAfterUnlock();
  void OnThemeChanged(const std::string& themeName);

  // "txt-theme" + "-" + the name's first digit.
  static std::string TitleOf(std::string_view themeName);
  // "txt-unlock" with {num} the price and {s} the inline coin.
  static std::string PriceTextOf(int unlockCost);

 private:
  void RefreshTexts();
  void SetSampleAlpha(float alpha);
  platform::Event<std::string>::Id sub_ = 0;
};

}  // namespace game
