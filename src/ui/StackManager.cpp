/*
 * Keeps the names of open screens in a vector whose last entry is the top, and maps that name to
 * an action when back is pressed. Update() polls the key, Peek() supplies the name and
 * ProcessBackButton() activates or deactivates screens, without editing the vector itself. The
 * play field is handled apart from the fixed screens: it is created on demand, and gamePlayScreen
 * tells whether one exists.
 */
#include "ui/StackManager.h"

#include <algorithm>

#include "core/ButtonPress.h"
#include "core/PlayField.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "ui/ExtentionMethods.h"
#include "ui/InputManager.h"

namespace game {

using platform::GameObject;

void StackManager::Start() {
  GetScene().GetServices().app->SetTargetFrameRate(60);
  ExtentionMethods::Activate(mainMenu.Get());
}

void StackManager::Update() {
  const platform::Services& s = GetScene().GetServices();
  if (!s.input->BackPressed()) return;
  // A full-screen ad owns the back key while it is on screen (as an ad network's own screen
  // does): the screens under it are not touched.
  if (IAds* ads = Port<IAds>(); ads && ads->FullScreenAdOnScreen()) return;
  // The gate is asked before the stack is checked, so a back press with no screen open still goes
  // through it.
  if (press::Gate() && !screenStack.empty()) ProcessBackButton(Peek());
}

GameObject* StackManager::SpawnUIScreen(std::string_view name) {
  std::string path = "Prefabs/UIScreens/" + std::string(name);
  GameObject* parent = screenParent.Get();
  GameObject* screen = GetScene().Instantiate(path, parent, false);
  if (!screen) return nullptr;
  screen->SetName(std::string(name));
  // Switched off first, so that Activate() starts from an inactive object.
  screen->SetActive(false);
  ExtentionMethods::Activate(screen);
  return screen;
}

void StackManager::ActivateGamePlay() {
  // An empty reference means a new play field is built; otherwise the existing one, perhaps hidden
  // by the pause screen's home button, is shown again with its state.
  if (!gamePlayScreen) {
    GameObject* gp = GetScene().Instantiate("Prefabs/UIScreens/NewGamePlay", screenParent.Get(), false);
    if (gp) {
      gp->SetName("GamePlay");
      // Stored before activation, so code that runs as the field is enabled already finds it
      // through gamePlayScreen.
      gamePlayScreen = platform::Ref<GameObject>(gp);
      ExtentionMethods::Activate(gp);
    }
  } else {
    gamePlayScreen->SetActive(true);
  }
  if (IAds* ads = Port<IAds>()) {
    ads->ShowInterstitial(nullptr);
    ads->StartLevelAdCoroutine();
  }
}

void StackManager::DeactivateGamePlay() {
  if (GameObject* gp = gamePlayScreen.Get()) GetScene().Destroy(gp);
  // Cleared at once, so the next ActivateGamePlay() builds a new field instead of showing the one
  // being destroyed.
  gamePlayScreen.Reset();
}

void StackManager::Push(const std::string& screenName) {
  // A name already present keeps its place: pushing "MainScreen" onto "MainScreen", "Settings"
  // leaves "Settings" on top.
  if (std::find(screenStack.begin(), screenStack.end(), screenName) == screenStack.end()) screenStack.push_back(screenName);
}

// Returns a copy, so the name Update() passes on stays valid even if closing that screen removes
// its entry.
std::string StackManager::Peek() const { return screenStack.empty() ? std::string() : screenStack.back(); }

void StackManager::Pop(std::string_view screenName) {
  // Removes the name wherever it stands, not just at the top; an absent name changes nothing.
  auto it = std::find(screenStack.begin(), screenStack.end(), screenName);
  if (it != screenStack.end()) screenStack.erase(it);
}

void StackManager::ProcessBackButton(const std::string& currentScreen) {
  platform::Log::Info(currentScreen);
  if (currentScreen == "MainScreen") {
    GetScene().GetServices().app->QuitApplication();
  } else if (currentScreen == "GamePlay") {
    // While a game ends (its alert darkening, before the alert is on the stack) the back key
    // leaves the play field alone.
    if (!game::PlayField::Open().IsEnding()) ExtentionMethods::Activate(pauseSceen.Get());
  } else if (currentScreen == "Paused") {
    ExtentionMethods::Deactivate(pauseSceen.Get());
  } else if (currentScreen == "GameOver") {
    ExtentionMethods::Deactivate(gameOverScreen.Get());
    ExtentionMethods::Activate(mainMenu.Get());
  } else if (currentScreen == "Settings") {
    ExtentionMethods::Deactivate(settingsScreen.Get());
  } else if (currentScreen == "SelectMode") {
    ExtentionMethods::Deactivate(selectModeScreen.Get());
  } else if (currentScreen == "SelectLanguage") {
    ExtentionMethods::Deactivate(selectLanguageScreen.Get());
  } else if (currentScreen == "PurchaseSuccess") {
    // Closes the shop along with the result screen, so one back press leaves both.
    ExtentionMethods::Deactivate(purchaseSuccessScreen.Get());
    ExtentionMethods::Deactivate(shopScreen.Get());
  } else if (currentScreen == "PurchaseFail") {
    ExtentionMethods::Deactivate(purchaseFailScreen.Get());
  }
  // "Shop" and every other name: nothing.
}

GameObject* StackManager::GetScreen(Screen which) {
  switch (which) {
    case Screen::MainMenu: return mainMenu.Get();
    case Screen::Pause: return pauseSceen.Get();
    case Screen::Rescue: return recueScreen.Get();
    case Screen::GameOver: return gameOverScreen.Get();
    case Screen::Shop: return shopScreen.Get();
    case Screen::Alert: return alertWindow.Get();
    case Screen::Rate: return rateScreen.Get();
    case Screen::Settings: return settingsScreen.Get();
    case Screen::SelectTheme: return selectThemeScreen.Get();
  }
  return nullptr;
}

void StackManager::Open(GameObject* screen) { ExtentionMethods::Activate(screen); }
void StackManager::Close(GameObject* screen) { ExtentionMethods::Deactivate(screen); }

}  // namespace game
