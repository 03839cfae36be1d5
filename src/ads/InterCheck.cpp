#include "ads/InterCheck.h"

#include "platform/PreferenceStore.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "save/PrefKeys.h"

namespace game {

namespace {
platform::PreferenceStore* Store() {
  platform::Scene* scene = platform::Scene::Current();
  return scene && scene->HasServices() ? scene->GetServices().prefs : nullptr;
}
}  // namespace

bool InterCheck::AllowInters() {
  if (cached_ == Cached::NotRead) {
    platform::PreferenceStore* prefs = Store();
    const auto& key = save::keys::AllowInters;
    bool allowed = prefs && prefs->GetInt(key.name, key.defaultValue) == 1;
    cached_ = allowed ? Cached::True : Cached::False;
  }
  return cached_ == Cached::True;
}

void InterCheck::SetAllowInters(bool allow) {
  const Cached wanted = allow ? Cached::True : Cached::False;
  if (cached_ == wanted) return;
  cached_ = wanted;
  if (platform::PreferenceStore* prefs = Store()) prefs->SetInt(save::keys::AllowInters.name, allow ? 1 : 0);
}

}  // namespace game
