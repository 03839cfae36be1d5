// The platform services a scene's components reach through Scene::GetServices(): the
// preference store, resources, random numbers, audio, sprites, input state, the running
// program and the device services. Each pointer is owned by the Engine (or by a
// StandaloneServices, which a scene made without services owns) and outlives the scene.
// Every pointer is always set, so no component checks for a missing service.
#pragma once

#include <string>

namespace platform {

class PreferenceStore;
class Resources;
class Random;
class AudioDevice;
class SpriteLibrary;
class InputState;
class VibrationService;
class LinkOpener;
class NetworkStatus;
class DeviceLanguage;
class AnalyticsClient;
class CloudServices;

// The running program as the game sees it: the frame rate it asks for, quitting, and the
// folder its data lives in. The Engine is one; StandaloneServices records the requests.
class AppControl {
 public:
  virtual ~AppControl() = default;
  virtual void SetTargetFrameRate(int fps) = 0;
  // Quits as the platform would (the app goes to the background first, so the game is saved).
  virtual void QuitApplication() = 0;
  // The user data folder; "" when the program keeps no files.
  virtual const std::string& DataDir() const = 0;
};

struct Services {
  PreferenceStore* prefs = nullptr;
  Resources* resources = nullptr;
  Random* random = nullptr;
  AudioDevice* audio = nullptr;
  SpriteLibrary* sprites = nullptr;
  InputState* input = nullptr;
  AppControl* app = nullptr;
  VibrationService* vibration = nullptr;
  LinkOpener* links = nullptr;
  NetworkStatus* network = nullptr;
  DeviceLanguage* language = nullptr;
  AnalyticsClient* analytics = nullptr;
  CloudServices* cloud = nullptr;

  // Every service is set.
  bool Complete() const {
    return prefs && resources && random && audio && sprites && input && app && vibration && links && network &&
           language && analytics && cloud;
  }
};

}  // namespace platform
