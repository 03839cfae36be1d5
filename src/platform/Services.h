// The platform services a scene's components reach through Scene::GetServices(): the
// preference store, resources, random numbers, and (filled in by the Engine) audio, input
// state, the renderer's sprite loader and the device services. Each pointer is owned by the
// Engine (or by a test fixture) and outlives the scene.
#pragma once

namespace platform {

class PreferenceStore;
class Resources;
class Random;
class AudioDevice;
class SpriteLoader;
class InputState;
class DeviceServices;
class Engine;

struct Services {
  PreferenceStore* prefs = nullptr;
  Resources* resources = nullptr;
  Random* random = nullptr;
  AudioDevice* audio = nullptr;
  SpriteLoader* sprites = nullptr;
  InputState* input = nullptr;
  DeviceServices* device = nullptr;
  Engine* engine = nullptr;
};

}  // namespace platform
