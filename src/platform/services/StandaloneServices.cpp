/*
 * Builds a complete service set out of the object's own members and stores their addresses in it.
 * The set is therefore usable only while this object lives.
 */
#include "platform/services/StandaloneServices.h"

#include <filesystem>

namespace platform {

// The sprite library needs the asset folder, which works because resources is declared before
// sprites and so is constructed first.
StandaloneServices::StandaloneServices()
    : sprites((std::filesystem::path(resources.AssetDir()) / "sprites").string()) {
  services_.prefs = &prefs;
  services_.resources = &resources;
  services_.random = &random;
  services_.audio = &audio;
  services_.sprites = &sprites;
  services_.input = &input;
  services_.app = &app;
  services_.vibration = &vibration;
  services_.links = &links;
  services_.network = &network;
  services_.language = &language;
  services_.analytics = &analytics;
  services_.cloud = &cloud;
}

}  // namespace platform
