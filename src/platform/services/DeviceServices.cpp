#include "platform/services/DeviceServices.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <ifaddrs.h>
#include <net/if.h>
#endif

#include <atomic>
#include <chrono>
#include <ctime>
#include <fstream>
#include <system_error>
#include <thread>

#include "platform/Engine.h"
#include "platform/Log.h"

namespace platform {

namespace {

class SystemLinks final : public LinkOpener {
 public:
  void Open(std::string_view url) override {
    std::string u(url);
    // Only web links leave the game; anything else is refused.
    if (u.rfind("https://", 0) != 0 && u.rfind("http://", 0) != 0) {
      Log::Error("Refusing to open a link that is not a web address: " + u);
      return;
    }
    if (SDL_OpenURL(u.c_str()) != 0) Log::Error(std::string("Could not open link: ") + SDL_GetError());
  }
};

#ifdef __EMSCRIPTEN__
// In a browser the page has no interfaces to look at; the browser says whether it is online.
class InterfaceNetwork final : public NetworkStatus {
 public:
  bool IsReachable() const override { return EM_ASM_INT({ return navigator.onLine ? 1 : 0; }) != 0; }
};
#else
class InterfaceNetwork final : public NetworkStatus {
 public:
  bool IsReachable() const override {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool up = false;
    for (ifaddrs* a = list; a && !up; a = a->ifa_next) {
      if (!a->ifa_addr) continue;
      unsigned f = a->ifa_flags;
      if ((f & IFF_UP) && (f & IFF_RUNNING) && !(f & IFF_LOOPBACK)) up = true;
    }
    freeifaddrs(list);
    return up;
  }
};
#endif

// The desktop has no cloud platform to start; the start still runs asynchronously and
// reports back on the main thread, as on a phone.
class BackgroundCloud final : public CloudServices {
 public:
  explicit BackgroundCloud(Engine* e) : engine_(e) {}
  ~BackgroundCloud() override {
    if (worker_.joinable()) worker_.join();
  }
  void Initialise(std::string_view environment, std::function<void(bool)> done) override {
    if (worker_.joinable()) worker_.join();
    std::string env(environment);
    // There is nothing to reach on a desktop: the start succeeds offline, and says so once.
    auto job = [engine = engine_, env, done = std::move(done)]() mutable {
      const bool ok = !env.empty();
      if (!engine) return;
      engine->PostToMainThread([done = std::move(done), ok, env] {
        Log::Info(CloudStartLine(env, ok));
        if (done) done(ok);
      });
    };
    // Where no thread can start (a browser page without threads), the job runs here; its
    // result still arrives on a later frame.
    try {
      worker_ = std::thread(job);
    } catch (const std::system_error&) {
      job();
    }
  }

 private:
  Engine* engine_;
  std::thread worker_;
};

}  // namespace

std::string CloudStartLine(std::string_view environment, bool ok) {
  return ok ? "Cloud services: started offline (environment " + std::string(environment) + ")"
            : std::string("Cloud services: not started (no environment name)");
}

std::unique_ptr<VibrationService> MakeDeviceVibration() { return std::make_unique<RecordingVibration>(); }
std::unique_ptr<LinkOpener> MakeSystemLinkOpener() { return std::make_unique<SystemLinks>(); }

std::unique_ptr<NetworkStatus> MakeNetworkStatus(bool fixed) {
  if (fixed) return std::make_unique<FixedNetwork>(true);
  return std::make_unique<InterfaceNetwork>();
}

std::string EnglishLanguageName(std::string_view code) {
  static const std::pair<const char*, const char*> kNames[] = {
      {"en", "English"}, {"fr", "French"},  {"de", "German"},   {"it", "Italian"},
      {"ja", "Japanese"}, {"ko", "Korean"}, {"pt", "Portuguese"}, {"ru", "Russian"},
      {"es", "Spanish"}, {"sv", "Swedish"}, {"tr", "Turkish"},  {"zh", "Chinese"},
      {"nl", "Dutch"},   {"pl", "Polish"},  {"ar", "Arabic"},   {"uk", "Ukrainian"},
      {"fi", "Finnish"}, {"da", "Danish"},  {"nb", "Norwegian"}, {"cs", "Czech"},
  };
  std::string lc;
  for (char c : code.substr(0, 2)) lc.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
  for (auto& [k, v] : kNames)
    if (lc == k) return v;
  return {};
}

std::unique_ptr<DeviceLanguage> MakeDeviceLanguage(const std::string& codeOverride) {
  std::string name;
  if (!codeOverride.empty()) {
    name = EnglishLanguageName(codeOverride);
    if (!name.empty()) return std::make_unique<FixedLanguage>(name, true);
    Log::Error("Unknown language code " + codeOverride + "; using the device language");
  }
  if (name.empty()) {
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
      for (SDL_Locale* l = locales; l->language && name.empty(); ++l) name = EnglishLanguageName(l->language);
      SDL_free(locales);
    }
  }
  if (name.empty()) name = "English";
  return std::make_unique<FixedLanguage>(name);
}

JsonLinesAnalytics::JsonLinesAnalytics(std::string path) : path_(std::move(path)) {}

void JsonLinesAnalytics::Report(std::string_view name) {
  std::string esc;
  for (char c : name) {
    if (c == '"' || c == '\\') esc.push_back('\\');
    if (static_cast<unsigned char>(c) >= 0x20) esc.push_back(c);
  }
  reported.emplace_back(name);
  std::ofstream out(path_, std::ios::app);
  if (out) out << "{\"event\":\"" << esc << "\",\"time\":" << static_cast<long long>(std::time(nullptr)) << "}\n" << std::flush;
  if (!out) {
    // Reports are fire-and-forget: the game goes on, and the log says it once per run.
    if (!warned_) Log::Error("Analytics: cannot append to " + path_);
    warned_ = true;
  }
}

std::unique_ptr<AnalyticsClient> MakeAnalyticsClient(const std::string& path) { return std::make_unique<JsonLinesAnalytics>(path); }

std::unique_ptr<CloudServices> MakeCloudServices(Engine* engine, bool immediate) {
  if (immediate) return std::make_unique<ImmediateCloud>();
  return std::make_unique<BackgroundCloud>(engine);
}

}  // namespace platform
