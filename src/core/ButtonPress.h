// The calling convention of the game's button handlers: ask the input gate first (which
// closes it for 0.25 s when it was open), ignore the press when it was closed, otherwise play
// the click sound and act. It sits in core, below every floor with buttons, and reaches the
// input gate and the sound through core/Ports.h.
#pragma once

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

}  // namespace game::press
