/*
 * Two test commands steer the demo ad network: one decides whether later loads succeed, the other
 * plays the part of the viewer. Each finds the network, checks its fields, acts on the network and
 * answers with the unit concerned. The checks come before any change, so an error answer means the
 * network was left as it was.
 */
#include "app/AdsAutomation.h"

#include <string>

#include "ads/DemoAdNetwork.h"
#include "app/Automation.h"
#include "platform/Engine.h"

namespace app {

using nlohmann::json;

namespace {
game::DemoAdNetwork* Network(platform::Engine& engine) {
  return engine.GetScene().FindObjectOfType<game::DemoAdNetwork>(true);
}
std::string StringField(const json& cmd, const char* name) {
  auto it = cmd.find(name);
  // A missing field and one that is not a string both give an empty string, which the callers then
  // refuse as an unknown choice.
  return it != cmd.end() && it->is_string() ? it->get<std::string>() : std::string();
}
}  // namespace

json AdsCommand(platform::Engine& engine, const json& cmd) {
  game::DemoAdNetwork* network = Network(engine);
  if (!network) return AutomationError("no ad network");
  const std::string unit = StringField(cmd, "unit");
  auto fill = cmd.find("fill");
  // The type is tested first because get<bool>() throws on other JSON types.
  if (fill == cmd.end() || !fill->is_boolean()) return AutomationError("\"fill\" must be true or false");
  const int percent = fill->get<bool>() ? 100 : 0;
  if (unit == "banner") network->SetFillPercent(game::DemoAdNetwork::Unit::Banner, percent);
  else if (unit == "interstitial") network->SetFillPercent(game::DemoAdNetwork::Unit::Interstitial, percent);
  else if (unit == "rewarded") network->SetFillPercent(game::DemoAdNetwork::Unit::Rewarded, percent);
  else return AutomationError("\"unit\" must be banner, interstitial or rewarded");
  return json{{"ok", true}, {"unit", unit}, {"fill", fill->get<bool>()}};
}

json AdCommand(platform::Engine& engine, const json& cmd) {
  game::DemoAdNetwork* network = Network(engine);
  if (!network) return AutomationError("no ad network");
  const std::string action = StringField(cmd, "action");
  if (action != "complete" && action != "close" && action != "fail" && action != "click")
    return AutomationError("\"action\" must be complete, close, fail or click");
  // Kept before acting: the action can take the ad off the screen, and the answer still has to
  // name its unit.
  const game::DemoAdNetwork::FullScreen kind = network->OnScreen();
  if (kind == game::DemoAdNetwork::FullScreen::None) return AutomationError("no ad on screen");
  if (action == "complete") network->CompleteFullScreen();
  else if (action == "close") network->CloseFullScreen();
  else if (action == "fail") network->FailFullScreen();
  else network->ClickFullScreen();
  RunFrames(engine, 1);
  return json{{"ok", true}, {"unit", kind == game::DemoAdNetwork::FullScreen::Rewarded ? "rewarded" : "interstitial"}};
}

}  // namespace app
