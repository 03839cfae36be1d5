// Every platform service with a stand-in that reaches nothing outside the process: a
// preference store kept in memory, the shipped resources and sprites, a fixed-seed
// generator, recording audio, vibration, links and analytics, a reachable network, English
// as the device language, a cloud start that completes at once, and a program that records
// frame-rate and quit requests. A scene made without services owns one; unit tests make one
// and replace the services they want to watch.
#pragma once

#include <memory>
#include <string>

#include "platform/Input.h"
#include "platform/PreferenceStore.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "platform/Services.h"
#include "platform/audio/AudioDevice.h"
#include "platform/render/Sprite.h"
#include "platform/services/DeviceServices.h"

namespace platform {

class RecordingApp final : public AppControl {
 public:
  void SetTargetFrameRate(int fps) override { targetFrameRate = fps; }
  void QuitApplication() override { ++quitRequests; }
  const std::string& DataDir() const override { return dataDir; }
  int targetFrameRate = 0;
  int quitRequests = 0;
  std::string dataDir;  // "": no files are kept
};

class StandaloneServices {
 public:
  StandaloneServices();
  StandaloneServices(const StandaloneServices&) = delete;
  StandaloneServices& operator=(const StandaloneServices&) = delete;

  // The set, every pointer filled; change single pointers to put a test's own service in.
  Services& Get() { return services_; }

  PreferenceStore prefs;
  Resources resources;
  Random random{1234};
  RecordingAudioDevice audio;
  SpriteLibrary sprites;
  InputState input;
  RecordingApp app;
  RecordingVibration vibration;
  RecordingLinks links;
  FixedNetwork network;
  FixedLanguage language;
  RecordingAnalytics analytics;
  ImmediateCloud cloud;

 private:
  Services services_;
};

}  // namespace platform
