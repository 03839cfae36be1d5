// Shows a particle effect inside the UI. The engine draws particle bursts directly in the
// UI's draw list (no cameras), so this component hosts the burst on its own object and
// forwards Play/Stop; `renderTexture` stays -1 and `targetImage` is unused.
#pragma once

#include "platform/Component.h"
#include "platform/Math.h"

namespace platform {
class ParticleBurst;
class RawImage;
}  // namespace platform

namespace game {

class RenderParticlesEffect : public platform::Component {
 public:
  int imageResolution[2] = {256, 256};
  platform::RawImage* targetImage = nullptr;
  int renderTexture = -1;
  platform::ParticleBurst* particles = nullptr;  // found on the same object when not set

  void Awake() override;
  void Play();
  void Stop();
};

}  // namespace game
