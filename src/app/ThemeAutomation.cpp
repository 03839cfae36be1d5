/*
 * Adds the current theme and the usable themes to a state snapshot. With a cache, the settings are
 * parsed once per resources object, while unlock status is read from the preference store on each
 * call. The finished JSON list is reused until a status or the current theme differs from what it
 * was built from.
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
  // Set before loading, so a failed load is remembered as an empty list and not tried again for
  // the same resources.
  out.readFrom = scene.GetServices().resources;
  out.themes.clear();
  // Forces a rebuild even if the new list happens to have the same unlock bits as the old one.
  out.answered = false;
  if (std::optional<game::UIThemeSettings> settings = game::ThemeManager::LoadSettings(scene, false))
    for (const game::ThemeConfig& t : settings->allThemeConfigs)
      if (t.IsUsable())
        out.themes.push_back({t.themeName, t.IsFree(), t.unlockCost, save::keys::ThemeUnlockStatus.With(t.themeName)});
}

}  // namespace

void FillThemeState(nlohmann::json& state, ThemeListCache* cache) {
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
  ThemeListCache fresh;
  ThemeListCache& list = cache ? *cache : fresh;
  if (!cache || cache->readFrom != scene.GetServices().resources) ReadThemeList(scene, list);
  // A free theme is unlocked whether or not the list has written its key yet.
  bool same = list.answered && list.current == registry->GetCurrentThemeName();
  list.unlocked.resize(list.themes.size());
  for (size_t i = 0; i < list.themes.size(); ++i) {
    const ThemeListCache::Entry& t = list.themes[i];
    const bool unlocked = t.free || prefs.GetInt(t.unlockKey, 0) == 1;
    // The loop goes on after a difference so that every stored bit is current: one theme going
    // from 0 to 1 is enough to rebuild the whole answer.
    if (list.unlocked[i] != unlocked) same = false;
    list.unlocked[i] = unlocked;
  }
  if (!same) {
    list.current = registry->GetCurrentThemeName();
    list.answer = nlohmann::json::array();
    for (size_t i = 0; i < list.themes.size(); ++i) {
      const ThemeListCache::Entry& t = list.themes[i];
      list.answer.push_back(
          {{"name", t.name}, {"unlocked", static_cast<bool>(list.unlocked[i])}, {"current", t.name == list.current}, {"price", t.price}});
    }
    list.answered = true;
  }
  // Copied, not moved, because the cache must keep its answer for the next snapshot.
  themes = list.answer;
  state["themes"] = std::move(themes);
}

}  // namespace app
