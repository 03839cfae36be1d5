/*
 * Reports the current theme and the usable themes in the snapshot: names, prices and free flags
 * come from a list that can be cached, while the unlocked and current flags are worked out on each
 * call, so a purchase or theme change shows without rereading the settings.
 */
#include "app/ThemeAutomation.h"

#include "app/AutomationHooks.h"
#include "platform/PreferenceStore.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "save/PrefKeys.h"
#include "theme/ThemeManager.h"

namespace app {

namespace {

void ReadThemeList(platform::Scene& scene, ThemeListCache& out) {
  // Marked as read before loading, so settings that fail to load leave an empty list that a cache
  // keeps.
  out.readFrom = scene.GetServices().resources;
  out.themes.clear();
  if (std::optional<game::UIThemeSettings> settings = game::ThemeManager::LoadSettings(scene, false))
    for (const game::ThemeConfig& t : settings->allThemeConfigs)
      if (t.IsUsable()) out.themes.push_back({t.themeName, t.IsFree(), t.unlockCost});
}

}  // namespace

void FillThemeState(nlohmann::json& state, ThemeListCache* cache) {
  game::ThemeManager* registry = InScene<game::ThemeManager>();
  // Without a theme manager both fields stay as they were.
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
  ThemeListCache fresh;
  ThemeListCache& list = cache ? *cache : fresh;
  // A new cache has a null readFrom, so its first use reads the list; later calls reread only for
  // a different resources object.
  if (!cache || cache->readFrom != scene.GetServices().resources) ReadThemeList(scene, list);
  for (const ThemeListCache::Entry& t : list.themes) {
    // A free theme is unlocked whether or not the list has written its key yet.
    const bool unlocked = t.free || prefs.GetInt(save::keys::ThemeUnlockStatus.With(t.name), 0) == 1;
    themes.push_back(
        {{"name", t.name}, {"unlocked", unlocked}, {"current", t.name == registry->GetCurrentThemeName()}, {"price", t.price}});
  }
  state["themes"] = std::move(themes);
}

}  // namespace app
