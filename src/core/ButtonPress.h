// The calling convention of the game's button handlers: ask the input gate first (which
// closes it for 0.25 s when it was open), ignore the press when it was closed, otherwise play
// the click sound and act. Also the small lookups the screens share (the preference store,
// the platform services), so every handler reads the same way.
#pragma once

namespace platform {
class Component;
class PreferenceStore;
struct Services;
}  // namespace platform

namespace game::press {

// InputManager.canInput(0.25, true). True when the press may act. Without an input manager
// (a scene that has none) every press passes.
bool Gate();
// The button click of the audio manager, when sound is on and there is one.
void Click();
// Gate(), then Click() when it passed.
bool GateAndClick();
// The game-over (and reward) sound.
void GameOverSound();

// The preference store of the current scene, or nullptr.
platform::PreferenceStore* Prefs();
// The services of the current scene, or nullptr when it has none.
platform::Services* ServicesOrNull();

}  // namespace game::press
