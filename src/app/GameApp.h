// The whole game assembled in the engine's scene: the prefabs registered, the first scene
// with its controllers and screens, and the ads; and the automation protocol's game parts.
#pragma once

#include "app/AutomationHooks.h"
#include "app/CommandLine.h"

namespace platform {
class Engine;
}

namespace app {

// Builds the game into the engine's (empty) scene. `adFillPercent` is the demo ad network's
// fill rate (the --ad-fill flag).
void BuildGame(platform::Engine& engine, int adFillPercent = 100);

// The automation hooks for the game's state, the shape commands and the ad commands.
AutomationHooks MakeGameAutomationHooks();

}  // namespace app
