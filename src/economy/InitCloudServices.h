// Starts the cloud-services platform once, when the scene starts: the environment name goes
// to the platform's asynchronous initialisation, nothing waits for it, and whatever it
// reports (or throws while starting) is ignored; the game never depends on it.
#pragma once

#include <string>

#include "platform/Singleton.h"

namespace game {

class InitCloudServices : public platform::Singleton<InitCloudServices> {
 public:
  std::string environment = "production";

  void Start() override;
  // The start's outcome, posted back on the main thread; nothing depends on it.
  bool started = false;
  bool completed = false;
};

}  // namespace game
