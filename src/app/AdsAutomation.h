// The automation protocol's ad commands, acting on the demo ad network of the scene:
//   ads {unit: banner|interstitial|rewarded, fill: bool}  whether later loads of that unit
//                                                         succeed (100 % or 0 % fill)
//   ad  {action: complete|close|fail|click}               acts on the full-screen ad on screen:
//        complete  watched to the end (a rewarded video pays its reward), then closed
//        close     closed now (a rewarded video not yet earned pays nothing)
//        fail      the show fails
//        click     a click on the ad (it stays on screen)
//      then runs one frame; answers "unit" (interstitial or rewarded). Error when no
//      full-screen ad is on screen.
// Both answer an error when the scene has no demo ad network. The lead wires them into
// AutomationHooks::ads and ::ad.
#pragma once

#include <nlohmann/json.hpp>

namespace platform {
class Engine;
}

namespace app {

nlohmann::json AdsCommand(platform::Engine& engine, const nlohmann::json& cmd);
nlohmann::json AdCommand(platform::Engine& engine, const nlohmann::json& cmd);

}  // namespace app
