// Whether interstitials may be shown at all: false until the player has finished a first
// game, then true for good (across app restarts too). Backed by the preference "AllowInters"
// (1 = allowed) and cached after the first read, so the store is read once per process.
#pragma once

namespace platform {
class PreferenceStore;
}  // namespace platform

namespace game {

class InterCheck {
 public:
  // Reads `prefs` the first time (stored "AllowInters" equals 1), then the cache.
  static bool AllowInters(platform::PreferenceStore& prefs);
  // Does nothing when the cached value already equals `allow`; otherwise caches and stores it.
  static void SetAllowInters(platform::PreferenceStore& prefs, bool allow);
  // The same with the store of the current scene. For tests only: these two are defined
  // beside the ad tests (tests/unit/ads), not in the game, whose parts always pass their own
  // scene's store; a call from the game does not link.
  static bool AllowInters();
  static void SetAllowInters(bool allow);
  // Drops the cached value, as a new process would start (tests that swap the store).
  static void Forget() { cached_ = Cached::NotRead; }

 private:
  enum class Cached { NotRead, False, True };
  static inline Cached cached_ = Cached::NotRead;
};

}  // namespace game
