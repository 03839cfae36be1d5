/*
 * A three-state static value sits in front of the current scene's preference store: a read fills
 * it once, and a set changes it before trying the store.
 */
#include "ads/InterCheck.h"

#include "platform/PreferenceStore.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "save/PrefKeys.h"

namespace game {

namespace {
// The store of the current scene; nullptr only before any scene exists.
platform::PreferenceStore* Store() {
  platform::Scene* scene = platform::Scene::Current();
  return scene ? scene->GetServices().prefs : nullptr;
}
}  // namespace

bool InterCheck::AllowInters() {
  if (cached_ == Cached::NotRead) {
    platform::PreferenceStore* prefs = Store();
    // Without a store the answer is false, and that is cached too, so a store that turns up later
    // is not read until Forget().
    bool allowed = prefs && save::Read(*prefs, save::keys::AllowInters) == 1;
    cached_ = allowed ? Cached::True : Cached::False;
  }
  return cached_ == Cached::True;
}

void InterCheck::SetAllowInters(bool allow) {
  const Cached wanted = allow ? Cached::True : Cached::False;
  if (cached_ == wanted) return;
  cached_ = wanted;
  if (platform::PreferenceStore* prefs = Store()) save::Write(*prefs, save::keys::AllowInters, allow ? 1 : 0);
}

}  // namespace game
