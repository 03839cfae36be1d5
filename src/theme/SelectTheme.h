// The theme selection screen: one ThemeButton per usable theme, in list order, made from the
// entry template when the screen object is first created (the screen is then shown and
// hidden, so the list is built once per run). Building the list marks every usable free
// theme unlocked in the store. Close (gated, no click) closes it through the screen stack.
#pragma once

#include <string>

#include "platform/Singleton.h"

namespace platform {
class GameObject;
class ParticleBurst;
}  // namespace platform

namespace game {

class ThemeButton;
struct ThemeConfig;

class SelectTheme : public platform::Singleton<SelectTheme> {
 public:
  // Layout data: the prefab path of the entry template (an object with a ThemeButton), the
  // container the entries go into, and a burst played over an entry that was just bought.
  std::string themeButtonTemplate;
  platform::GameObject* themeListContent = nullptr;
  platform::ParticleBurst* unlockFX = nullptr;

  void Awake() override;
  void PrepareThemeSelectionScreen();
  ThemeButton* GetThemeButton(const ThemeConfig& setting, bool isActive);
  void OnCloseButtonPressed();
  // Plays the unlock burst centred on `entry`.
  void PlayUnlockFX(platform::GameObject* entry);
};

}  // namespace game
