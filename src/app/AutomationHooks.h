// The game's side of the automation protocol: the parts of the protocol that need the game's
// screens, play field and ad network. The scene assembly fills this in and passes it to
// RunAutomation; an empty member means "not available" and the protocol answers with an
// error (or nulls in the `state` snapshot). Holds no state of its own and no globals.
//
// A Handler gets the whole command object, with the built-in commands' fields already
// checked for presence and type, and returns the answer object. Its "ok" defaults to true,
// or to false when the answer carries an "error"; an exception thrown by a handler becomes
// an error answer. Handlers run frames themselves (Engine::Frame) when the command asks.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "platform/Scene.h"
#include "platform/Singleton.h"

namespace platform {
class Engine;
}

namespace app {

// What the current scene holds, for the state snapshot: its first live T, or nullptr. Not a
// controller lookup: a missing screen or play field is an answer here, not an error. A
// controller's registered live instance is the only live one (a second destroys itself), so
// it is taken without walking the scene.
template <class T>
T* InScene() {
  if constexpr (std::is_base_of_v<platform::Singleton<T>, T>)
    if (T* kept = platform::Lookup<T>::Kept(); kept && &kept->GetScene() == platform::Scene::Current()) return kept;
  platform::Scene* scene = platform::Scene::Current();
  return scene ? scene->FindObjectOfType<T>(true) : nullptr;
}

struct AutomationHooks {
  using Handler = std::function<nlohmann::json(const nlohmann::json& cmd, platform::Engine& engine)>;

  // Adds the game's fields to the `state` snapshot (mode, stack, active, splash, coins, theme,
  // language, sound, music, vibration, alert, playfield, time_in_app, attempts, rate_due);
  // each stays null until set here.
  std::function<void(nlohmann::json& state)> fillState;

  // drag_shape: "container", "row", "column" are integers; answers "placed".
  // Unset: "no play field".
  Handler dragShape;
  // tap_shape: "container" is an integer; answers "shape" (its id before the tap).
  // Unset: "no play field".
  Handler tapShape;
  // ads: "unit" is banner, interstitial or rewarded and "fill" a bool; sets whether later
  // loads of that unit succeed. Unset: "no ad network".
  Handler ads;
  // ad: "action" is complete, close, fail or click; acts on the full-screen ad on screen.
  // Unset: "no ad network".
  Handler ad;

  // More commands by name (tools, tests, debugging aids). Looked up only for names that are
  // not built in, so a game part can never replace a built-in command by accident.
  std::map<std::string, Handler> extraCommands;
};

}  // namespace app
