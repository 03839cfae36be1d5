/*
 * Keeps one permission flag in a process-wide, three-state cache in front of the preference store.
 */
#include "ads/InterCheck.h"

#include "platform/PreferenceStore.h"
#include "save/PrefKeys.h"

namespace game {

bool InterCheck::AllowInters(platform::PreferenceStore& prefs) {
  if (cached_ == Cached::NotRead) cached_ = save::Read(prefs, save::keys::AllowInters) == 1 ? Cached::True : Cached::False;
  return cached_ == Cached::True;
}

void InterCheck::SetAllowInters(platform::PreferenceStore& prefs, bool allow) {
  const Cached wanted = allow ? Cached::True : Cached::False;
  // NotRead matches neither value, so a set before the first read still writes.
  if (cached_ == wanted) return;
  cached_ = wanted;
  save::Write(prefs, save::keys::AllowInters, allow ? 1 : 0);
}

}  // namespace game
