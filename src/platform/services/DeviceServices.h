// Device services behind small interfaces, each with a real implementation (sdl/ or the
// desktop stand-in) and a recording one for tests and the automation protocol.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Log.h"

namespace platform {

// Short vibrations. On a desktop nothing moves; requests are recorded.
class VibrationService {
 public:
  virtual ~VibrationService() = default;
  virtual void Initialise() = 0;
  virtual void Vibrate(int milliseconds) = 0;
};

// Opens a web page or store page in the system's browser or store app.
class LinkOpener {
 public:
  virtual ~LinkOpener() = default;
  virtual void Open(std::string_view url) = 0;
};

// Whether the network is reachable (carrier data or a local network).
class NetworkStatus {
 public:
  virtual ~NetworkStatus() = default;
  virtual bool IsReachable() const = 0;
};

// The device language as an English language name ("English", "Portuguese", ...).
class DeviceLanguage {
 public:
  virtual ~DeviceLanguage() = default;
  virtual std::string EnglishName() const = 0;
};

// Named usage events without parameters.
class AnalyticsClient {
 public:
  virtual ~AnalyticsClient() = default;
  virtual void Report(std::string_view eventName) = 0;
};

// Start of the cloud-services platform: asynchronous; `done` is posted back to the main
// thread with whether it succeeded.
class CloudServices {
 public:
  virtual ~CloudServices() = default;
  virtual void Initialise(std::string_view environment, std::function<void(bool ok)> done) = 0;
};

// ---- recording implementations (tests, automation, desktop) -------------------------------

// Keeps the newest kKept requests in storage kept from the start (a request records without
// allocating); when full, the older half is dropped.
class RecordingVibration final : public VibrationService {
 public:
  static constexpr std::size_t kKept = 2048;
  RecordingVibration() { requests.reserve(kKept); }
  void Initialise() override { initialised = true; }
  void Vibrate(int milliseconds) override {
    if (requests.size() == kKept) requests.erase(requests.begin(), requests.begin() + static_cast<std::ptrdiff_t>(kKept / 2));
    requests.push_back(milliseconds);
  }
  bool initialised = false;
  std::vector<int> requests;
};

class RecordingLinks final : public LinkOpener {
 public:
  void Open(std::string_view url) override { opened.emplace_back(url); }
  std::vector<std::string> opened;
};

class FixedNetwork final : public NetworkStatus {
 public:
  explicit FixedNetwork(bool isReachable = true) : reachable(isReachable) {}
  bool IsReachable() const override { return reachable; }
  bool reachable;
};

class FixedLanguage final : public DeviceLanguage {
 public:
  explicit FixedLanguage(std::string englishName = "English", bool chosen = false)
      : name(std::move(englishName)), explicitChoice(chosen) {}
  std::string EnglishName() const override { return name; }
  std::string name;
  bool explicitChoice;  // chosen on the command line: wins over a stored language pick
};

class RecordingAnalytics final : public AnalyticsClient {
 public:
  void Report(std::string_view eventName) override { events.emplace_back(eventName); }
  std::vector<std::string> events;
};

// The one log line a start reports when it completes.
std::string CloudStartLine(std::string_view environment, bool ok);

// Completes at once on the calling thread, as the desktop start would a frame later.
class ImmediateCloud final : public CloudServices {
 public:
  void Initialise(std::string_view environment, std::function<void(bool)> done) override {
    environments.emplace_back(environment);
    const bool ok = !environment.empty();
    Log::Info(CloudStartLine(environment, ok));
    if (done) done(ok);
  }
  std::vector<std::string> environments;
};

// Appends {"event": name, "time": unix seconds} lines to a file (analytics.jsonl in the data
// folder) and keeps the names reported in this run (the automation protocol drains them).
class JsonLinesAnalytics final : public AnalyticsClient {
 public:
  explicit JsonLinesAnalytics(std::string path);
  void Report(std::string_view eventName) override;
  std::vector<std::string> reported;

 private:
  std::string path_;
  bool warned_ = false;  // the file could not be written once already
};

// ---- factories for the running game ------------------------------------------------------

class Engine;
// Desktop: vibration requests are recorded (nothing moves).
std::unique_ptr<VibrationService> MakeDeviceVibration();
// Opens links with the system browser (SDL_OpenURL).
std::unique_ptr<LinkOpener> MakeSystemLinkOpener();
// `fixed`: always reachable (tests, automation); otherwise any non-loopback interface up.
std::unique_ptr<NetworkStatus> MakeNetworkStatus(bool fixed);
// The system's preferred locale as an English language name; `codeOverride` ("de", "PT")
// replaces it (the --lang flag).
std::unique_ptr<DeviceLanguage> MakeDeviceLanguage(const std::string& codeOverride = {});
// English name of a language code ("pt" -> "Portuguese"); "" for an unknown code.
std::string EnglishLanguageName(std::string_view code);
// Appends {"event": name, "time": unix seconds} lines to `path`.
std::unique_ptr<AnalyticsClient> MakeAnalyticsClient(const std::string& path);
// Starts on a background thread and posts the result to the main thread through the engine;
// `immediate`: completes at once on the calling thread (tests).
std::unique_ptr<CloudServices> MakeCloudServices(Engine* engine, bool immediate);

}  // namespace platform
