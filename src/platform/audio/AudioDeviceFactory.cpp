// The engine's audio device: the SDL audio device for the real game, or a recording one for
// tests and the automation protocol.
#include <memory>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/SdlMixerAudio.h"

namespace platform {

std::shared_ptr<AudioDevice> MakeAudioDevice(bool recording) {
  if (recording) return std::make_shared<RecordingAudioDevice>();
  return std::make_shared<SdlMixerAudioDevice>();
}

}  // namespace platform
