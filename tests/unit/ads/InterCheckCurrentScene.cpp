// The ad tests' form of the interstitial gate: the store of the current scene (the fixture's),
// so a test reads and sets the gate without reaching for the store. The game itself always
// passes its scene's store and never links these.
#include "ads/InterCheck.h"

#include "platform/PreferenceStore.h"
#include "platform/Scene.h"
#include "platform/Services.h"

namespace game {

namespace {
platform::PreferenceStore* Store() {
  platform::Scene* scene = platform::Scene::Current();
  return scene ? scene->GetServices().prefs : nullptr;
}
}  // namespace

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
