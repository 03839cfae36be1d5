// The sound switches and the one source that plays every sound effect. The effect and music
// switches are read from the preference store each time the manager is enabled; toggling one
// stores it and announces it through a static event. Every effect asks the switch at the
// moment it plays, so a switched-off game plays no effect at all.
//
// Stored form (inverted): "isSoundEnabled" / "isMusicEnabled" hold 1 when the switch is OFF
// and 0 (or nothing) when it is on.
//
// A toggle button plays the click before toggling: switching sound off still clicks,
// switching it back on is silent.
#pragma once

#include "core/Ports.h"

#include "platform/Event.h"
#include "platform/Ref.h"
#include "platform/Singleton.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"

namespace game {

class AudioManager : public platform::Singleton<AudioManager>, public ISoundEffects {
 public:
  bool isSoundEnabled = true;
  bool isMusicEnabled = true;
  // Layout data. When no source is given, the one on this object is used (made if absent).
  platform::Ref<platform::AudioSource> audioSource;
  const platform::AudioClip* clickSound = nullptr;
  const platform::AudioClip* gameOverSound = nullptr;

  static inline platform::Event<bool> OnSoundStatusChangedEvent;
  static inline platform::Event<bool> OnMusicStatusChangedEvent;

  void Awake() override;
  void OnEnable() override;

  // Each plays once, only while sound is on; a missing clip is skipped.
  void PlayButtonClickSound() override;
  void PlayGameOverSound() override;
  void PlaySound(const platform::AudioClip* clip);                // full volume
  void PlaySound(const platform::AudioClip* clip, float volume) override;  // volume 0..1

  // Stores the old state (the new state's off marker), inverts, raises the event.
  void ToggleSoundStatus();
  void ToggleMusicStatus();
  // Reads both switches; raises the event of each switch that is off (nothing for one on).
  void initAudioStatus();
};

}  // namespace game
