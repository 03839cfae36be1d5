// The game's command line:
//   blockpuzzle [--data-dir DIR] [--lang CODE] [--seed N] [--size WxH]
//               [--headless] [--frames N] [--screenshot FILE.png]
//               [--automation] [--render auto|software|none] [--ad-fill PERCENT]
//               [--version] [--help]
// Parse() never exits; the caller prints the error line and exits with code 2.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

enum class RenderMode { Auto, Software, None };

struct Options {
  std::string dataDir;          // empty: the user data folder
  std::string lang;             // empty: the device language
  std::optional<std::uint64_t> seed;
  int width = 540, height = 960;
  bool sizeGiven = false;
  bool headless = false;
  int frames = -1;              // frames to run (window: presented frames; -1: until quit)
  std::string screenshot;
  bool automation = false;
  RenderMode render = RenderMode::Auto;
  int adFill = 100;
  bool version = false;
  bool help = false;
};

struct ParseResult {
  Options options;
  std::string error;  // one line; empty when the arguments were good
};

ParseResult ParseCommandLine(const std::vector<std::string>& args);
std::string HelpText();
std::string VersionText();

}  // namespace app
