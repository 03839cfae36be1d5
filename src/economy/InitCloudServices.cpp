#include "economy/InitCloudServices.h"

#include <exception>

#include "platform/Log.h"
#include "platform/Ref.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "platform/services/DeviceServices.h"

namespace game {

void InitCloudServices::Start() {
  platform::CloudServices* cloud = GetScene().GetServices().cloud;
  // The answer may come after this component is gone: it is reached through a weak handle.
  platform::Ref<InitCloudServices> self(this);
  try {
    started = true;
    cloud->Initialise(environment, [self](bool ok) {
      if (InitCloudServices* s = self.Get()) s->completed = ok;
    });
  } catch (const std::exception& e) {
    platform::Log::Info(std::string("Cloud services: the start failed and is ignored: ") + e.what());
  }
}

}  // namespace game
