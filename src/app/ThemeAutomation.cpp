#include "app/ThemeAutomation.h"

#include "app/AutomationHooks.h"
#include "platform/PreferenceStore.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "save/PrefKeys.h"
#include "theme/ThemeManager.h"

namespace app {

void FillThemeState(nlohmann::json& state) {
  game::ThemeManager* registry = InScene<game::ThemeManager>();
  if (!registry) return;
  state["theme"] = registry->GetCurrentThemeName();
  platform::Scene& scene = registry->GetScene();
  platform::PreferenceStore& prefs = *scene.GetServices().prefs;
  nlohmann::json themes = nlohmann::json::array();
  // With themes switched off nothing is offered.
  if (!registry->UIThemeEnabled) {
    state["themes"] = std::move(themes);
    return;
  }
  if (std::optional<game::UIThemeSettings> settings = game::ThemeManager::LoadSettings(scene, false)) {
    for (const game::ThemeConfig& t : settings->allThemeConfigs) {
      if (!t.IsUsable()) continue;
      // A free theme is unlocked whether or not the list has written its key yet.
      const bool unlocked =
          t.IsFree() || prefs.GetInt(save::keys::ThemeUnlockStatus.With(t.themeName), 0) == 1;
      themes.push_back({{"name", t.themeName},
                        {"unlocked", unlocked},
                        {"current", t.themeName == registry->GetCurrentThemeName()},
                        {"price", t.unlockCost}});
    }
  }
  state["themes"] = std::move(themes);
}

}  // namespace app
