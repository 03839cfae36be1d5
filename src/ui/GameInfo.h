// The scene's game data: the offered modes (which mode buttons the main menu shows) and the
// links the option and settings screens open. All layout data, set by the scene; ReviewURL is
// the review link in use, chosen when the component starts.
#pragma once

#include <string>
#include <vector>

#include "platform/Singleton.h"
#include "ui/GameModesInfo.h"

namespace game {

class GameInfo : public platform::Singleton<GameInfo> {
 public:
  std::vector<GameModesInfo> gameModesInfo;
  std::string ReviewURL_Google;
  std::string ReviewURL_iOS;
  static inline std::string ReviewURL;
  std::string AboutURL;           // information page; opened by nothing
  std::string PrivacyPolicyURL;   // opened from the settings screen

  void Start() override;
};

}  // namespace game
