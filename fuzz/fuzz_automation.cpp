// The automation protocol's line parser and dispatcher, over the whole game (headless, no
// drawing, a store in memory): every line of the input gets exactly one answer, an object
// with a boolean "ok", an "error" text when it is false, and it prints as one line. Commands
// that run long stretches of time or end the process are left out so runs stay fast. A seed
// stores a saved game and opens its mode, so stored documents also reach the restore.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "FuzzCheck.h"
#include "app/Automation.h"
#include "app/GameApp.h"
#include "platform/Engine.h"
#include "platform/Log.h"

namespace {

struct Game {
  std::unique_ptr<platform::Engine> engine;
  app::AutomationHooks hooks;
  Game() {
    platform::Log::SetEchoToStderr(false);
    platform::EngineConfig c;
    c.headless = true;
    c.virtualTime = true;
    c.recordDevices = true;
    c.inMemoryStore = true;
    c.backend.size = {540, 960};
    c.backend.render = platform::RenderBackend::None;
    c.dataDir = (std::filesystem::temp_directory_path() / ("bp-fuzz-automation-" + std::to_string(getpid()))).string();
    c.seed = 1;
    engine = std::make_unique<platform::Engine>(c);
    FUZZ_CHECK(engine->Init(), "the engine starts");
    app::BuildGame(*engine, 100);
    hooks = app::MakeGameAutomationHooks();
  }
};

// Lines that would run minutes of game time, quit, or write files.
bool Skipped(std::string_view line) {
  nlohmann::json j = nlohmann::json::parse(line.begin(), line.end(), nullptr, false);
  if (!j.is_object() || !j.contains("cmd") || !j["cmd"].is_string()) return false;
  const std::string cmd = j["cmd"].get<std::string>();
  if (cmd == "screenshot") return true;
  if (cmd == "app" && j.contains("state") && j["state"] == "quit") return true;
  if (cmd == "step") return !(j.contains("frames") && j["frames"].is_number_integer() && j["frames"].get<std::int64_t>() <= 30);
  if (cmd == "advance") return !(j.contains("seconds") && j["seconds"].is_number() && j["seconds"].get<double>() <= 0.5);
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Built once and never destroyed: libFuzzer ends the process through exit(), and by the
  // time static objects are destroyed the thread's pool of routine frames is already gone.
  static Game& game = *new Game;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t start = 0;
  for (int lines = 0; start <= input.size() && lines < 16; ++lines) {
    std::size_t end = input.find('\n', start);
    if (end == std::string_view::npos) end = input.size();
    const std::string_view line = input.substr(start, end - start);
    start = end + 1;
    if (Skipped(line)) continue;
    nlohmann::json a = app::AnswerLine(*game.engine, game.hooks, line);
    FUZZ_CHECK(a.is_object(), "an answer is an object");
    FUZZ_CHECK(a.contains("ok") && a["ok"].is_boolean(), "an answer has a boolean ok");
    if (!a["ok"].get<bool>()) FUZZ_CHECK(a.contains("error") && a["error"].is_string(), "an error answer says why");
    const std::string printed = a.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    FUZZ_CHECK(printed.find('\n') == std::string::npos, "an answer is one line");
  }
  return 0;
}
