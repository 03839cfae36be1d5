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

bool InterCheck::AllowInters(platform::PreferenceStore& prefs) {
  if (cached_ == Cached::NotRead) cached_ = save::Read(prefs, save::keys::AllowInters) == 1 ? Cached::True : Cached::False;
  return cached_ == Cached::True;
}

void InterCheck::SetAllowInters(platform::PreferenceStore& prefs, bool allow) {
  const Cached wanted = allow ? Cached::True : Cached::False;
  if (cached_ == wanted) return;
  cached_ = wanted;
  save::Write(prefs, save::keys::AllowInters, allow ? 1 : 0);
}

bool InterCheck::AllowInters() {
  if (platform::PreferenceStore* prefs = Store()) return AllowInters(*prefs);
  if (cached_ == Cached::NotRead) cached_ = Cached::False;
  return cached_ == Cached::True;
}

void InterCheck::SetAllowInters(bool allow) {
  if (platform::PreferenceStore* prefs = Store()) return SetAllowInters(*prefs, allow);
  cached_ = allow ? Cached::True : Cached::False;
}

}  // namespace game
