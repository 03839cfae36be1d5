#include "app/ScreenAutomation.h"

#include "app/AutomationHooks.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "audio/AudioManager.h"
#include "audio/VibrationManager.h"
#include "save/GameMode.h"
#include "localization/LocalizationManager.h"
#include "platform/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "ui/Alert.h"
#include "ui/SplashManager.h"
#include "ui/StackManager.h"

namespace app {

using nlohmann::json;

namespace {
// The active screens below the screen parent, and the ad network's full-screen views (the ad
// screen and the announcement overlay, which live on canvases of their own), in the order
// they are drawn: by draw order (see kit::Overlay), then by sibling place. The splash has its
// own field.
json ActiveScreens(const platform::GameObject* parent) {
  std::vector<std::pair<int, std::string>> shown;
  auto add = [&](const platform::GameObject* s) {
    if (!s || !s->ActiveInHierarchy() || s->IsDestroying() || s->Name() == "Splash") return;
    for (const auto& e : shown)
      if (e.second == s->Name()) return;
    const auto* c = s->GetComponent<platform::Canvas>();
    shown.emplace_back(c && c->overrideSorting ? c->sortingOrder : 0, s->Name());
  };
  for (const platform::GameObject* s : parent->Children()) add(s);
  for (const char* name : {"AdOverlay", "AdScreen"}) add(parent->GetScene().FindObject(name));
  std::stable_sort(shown.begin(), shown.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  json names = json::array();
  for (auto& [order, name] : shown) names.push_back(name);
  return names;
}

// The help on screen: a help pop-up over everything, else the hand demonstration on the
// play field (the tutorial's or a game's), else null.
json HelpOnScreen(const platform::GameObject* parent) {
  auto isHelp = [](const platform::GameObject* o) {
    return o->ActiveInHierarchy() && !o->IsDestroying() && o->Name().rfind("Help-", 0) == 0;
  };
  for (const platform::GameObject* s : parent->Children())
    if (isHelp(s)) return s->Name();
  for (const platform::GameObject* s : parent->Children()) {
    if (!s->ActiveInHierarchy() || s->IsDestroying()) continue;
    for (const platform::GameObject* c : s->Children())
      if (isHelp(c)) return c->Name();
  }
  return nullptr;
}
}  // namespace

void FillScreenState(json& state) {
  state["mode"] = std::string(game::ModeName(game::CurrentMode()));
  if (game::StackManager* stack = InScene<game::StackManager>()) {
    state["stack"] = stack->screenStack;
    state["help"] = nullptr;
    if (const platform::GameObject* parent = stack->screenParent.Get()) {
      state["active"] = ActiveScreens(parent);
      state["help"] = HelpOnScreen(parent);
    }
    state["alert"] = nullptr;
    if (platform::GameObject* window = stack->alertWindow.Get(); window && window->ActiveInHierarchy()) {
      const game::Alert* alert = window->GetComponent<game::Alert>();
      state["alert"] = {{"text", alert && alert->alertText ? alert->alertText->GetText() : std::string()}};
    }
  }
  if (const game::SplashManager* splash = InScene<game::SplashManager>()) state["splash"] = !splash->isSplashShowed;
  if (const game::LocalizationManager* texts = InScene<game::LocalizationManager>())
    state["language"] = texts->getCurrentLanguageCode();
  if (const game::AudioManager* audio = InScene<game::AudioManager>()) {
    state["sound"] = audio->isSoundEnabled;
    state["music"] = audio->isMusicEnabled;
  }
  if (const game::VibrationManager* v = InScene<game::VibrationManager>()) state["vibration"] = v->isVibroEnabled;
}

}  // namespace app
