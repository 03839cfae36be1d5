// The screen stack: the names of the open screens in order (an ordered set), a reference to
// every fixed screen of the scene, the play field's creation and removal, and the back key's
// action for the screen on top.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/Ports.h"
#include "platform/Singleton.h"

namespace game {

class StackManager : public platform::Singleton<StackManager>, public IScreens {
 public:
  std::vector<std::string> screenStack;
  platform::Ref<platform::GameObject> mainMenu;
  platform::Ref<platform::GameObject> selectModeScreen;
  platform::Ref<platform::GameObject> settingsScreen;
  platform::Ref<platform::GameObject> selectLanguageScreen;
  platform::Ref<platform::GameObject> pauseSceen;
  platform::Ref<platform::GameObject> recueScreen;
  platform::Ref<platform::GameObject> gameOverScreen;
  platform::Ref<platform::GameObject> shopScreen;
  platform::Ref<platform::GameObject> purchaseSuccessScreen;
  platform::Ref<platform::GameObject> purchaseFailScreen;
  platform::Ref<platform::GameObject> rateScreen;
  platform::Ref<platform::GameObject> selectThemeScreen;
  platform::Ref<platform::GameObject> alertWindow;
  platform::Ref<platform::GameObject> gamePlayScreen;
  // Where run-time screens are created (the root canvas); the scene sets it.
  platform::Ref<platform::GameObject> screenParent;

  void Start() override;
  void Update() override;

  platform::GameObject* SpawnUIScreen(std::string_view name) override;
  void ActivateGamePlay() override;
  void DeactivateGamePlay() override;
  void Push(const std::string& screenName);
  std::string Peek() const;
  void Pop(std::string_view screenName);
  void ProcessBackButton(const std::string& currentScreen);

  // IScreens
  platform::GameObject* GetScreen(Screen which) override;
  void Open(platform::GameObject* screen) override;
  void Close(platform::GameObject* screen) override;
  platform::GameObject* GamePlayScreen() override { return gamePlayScreen.Get(); }
  void Forget(std::string_view screenName) override { Pop(screenName); }
};

}  // namespace game
