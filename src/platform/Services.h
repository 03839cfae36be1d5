// The platform services a scene's components reach through Scene::GetServices(): the
// preference store, resources, random numbers, audio, sprites, input state and the device
// services. Each pointer is owned by the Engine (or by a test fixture) and outlives the
// scene; a pointer may be null in a test that does not need that service.
#pragma once

namespace platform {

class PreferenceStore;
class Resources;
class Random;
class AudioDevice;
class SpriteLibrary;
class InputState;
class Engine;
class VibrationService;
class LinkOpener;
class NetworkStatus;
class DeviceLanguage;
class AnalyticsClient;
class CloudServices;

struct Services {
  PreferenceStore* prefs = nullptr;
  Resources* resources = nullptr;
  Random* random = nullptr;
  AudioDevice* audio = nullptr;
  SpriteLibrary* sprites = nullptr;
  InputState* input = nullptr;
  Engine* engine = nullptr;
  VibrationService* vibration = nullptr;
  LinkOpener* links = nullptr;
  NetworkStatus* network = nullptr;
  DeviceLanguage* language = nullptr;
  AnalyticsClient* analytics = nullptr;
  CloudServices* cloud = nullptr;
};

}  // namespace platform
