// The sound, music and vibration switches as the player meets them: a fresh install, toggles
// that persist in their stored form, a switched-off game that plays nothing, music that
// pauses and resumes in place, and vibration that stops when switched off.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/AudioManager.h"
#include "audio/BackgroundMusic.h"
#include "audio/SoundLibrary.h"
#include "audio/VibrationManager.h"
#include "platform/services/StandaloneServices.h"
#include "platform/PreferenceStore.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "platform/audio/AudioDevice.h"
#include "platform/services/DeviceServices.h"
#include "save/PrefKeys.h"

using namespace platform;
using game::AudioManager;
using game::BackgroundMusic;
using game::VibrationManager;
using Played = RecordingAudioDevice::PlayedSound;

namespace {

// The samples are all zero because these tests compare clips by name or address, not by sound. Two
// samples go to each frame, so the default 64 frames give 128.
AudioClip Clip(const char* name, std::size_t frames = 64) {
  AudioClip c;
  c.name = name;
  c.samples.assign(frames * 2, 0);
  return c;
}

// Nothing is launched by the fixture itself, so a test can write to the store first and then call
// Launch to see how a start reads it.
class AudioSwitches : public ::testing::Test {
 protected:
  AudioSwitches() {
    store.Open(":memory:");
    services.prefs = &store;
    services.audio = &device;
    services.vibration = &vibration;
    // The events are static and outlive the fixture, so each handler is added under this as its
    // owner, and the destructor removes it by the same key.
    AudioManager::OnSoundStatusChangedEvent.Add([this](bool on) { soundEvents.push_back(on); }, this);
    AudioManager::OnMusicStatusChangedEvent.Add([this](bool on) { musicEvents.push_back(on); }, this);
    VibrationManager::OnVibroStatusChangedEvent.Add([this] { ++vibroEvents; }, this);
  }
  ~AudioSwitches() override {
    // The scene goes while the handlers, store and devices it may still use are in place. The
    // handlers capture this, so they must be gone before the fixture is.
    scene.reset();
    AudioManager::OnSoundStatusChangedEvent.RemoveOwner(this);
    AudioManager::OnMusicStatusChangedEvent.RemoveOwner(this);
    VibrationManager::OnVibroStatusChangedEvent.RemoveOwner(this);
  }

  // A new app start: a fresh scene with the persistent audio object, as the scene builder
  // makes it; the preference store carries over.
  void Launch() {
    // Without this reset, make_unique would build the new scene while the old one was still alive
    // on the same services.
    scene.reset();
    scene = std::make_unique<Scene>(&services);
    // The stored sound and music switches have been read by the time Construct returns: the toggle
    // test checks them straight after Launch. The vibration manager also needs a first Tick.
    scene->Construct([&] {
      GameObject* o = scene->CreateObject("Audio");
      audio = o->AddComponent<AudioManager>();
      audio->clickSound = &click;
      audio->gameOverSound = &gameOver;
      music = o->AddComponent<BackgroundMusic>();
      music->BGMusicMain = &song;
      vibro = o->AddComponent<VibrationManager>();
      return o;
    });
  }
  // The tests count 60 ticks to the second, so 54 frames are 0.9 s.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) scene->Tick();
  }
  // A toggle button's tap: the click comes before the toggle.
  void PressSoundButton() {
    // The order decides what is heard: switching off clicks because sound is still on, and
    // switching on is silent because it is still off.
    audio->PlayButtonClickSound();
    audio->ToggleSoundStatus();
  }
  void PlayEveryEffect() {
    audio->PlayButtonClickSound();
    audio->PlayGameOverSound();
    audio->PlaySound(&fx);
    audio->PlaySound(&fx, 0.8f);
  }

  PreferenceStore store;
  RecordingAudioDevice device;
  RecordingVibration vibration;
  StandaloneServices standalone;  // every service; the fixture replaces a few
  // Must stay below standalone, since members are initialised in declaration order and this one
  // calls standalone.Get().
  Services services = standalone.Get();
  const AudioClip click = Clip("click"), gameOver = Clip("gameOver"), fx = Clip("fx"), song = Clip("song", 44100);
  std::vector<bool> soundEvents, musicEvents;
  int vibroEvents = 0;
  std::unique_ptr<Scene> scene;  // last: goes before everything it uses
  // These three point into the current scene. They are null until the first Launch, and each
  // Launch replaces them, so a copy kept across a launch would dangle.
  AudioManager* audio = nullptr;
  BackgroundMusic* music = nullptr;
  VibrationManager* vibro = nullptr;
};

}  // namespace

TEST_F(AudioSwitches, FreshInstallHasEverythingOnAndStartsTheMusicAfterOneSecond) {
  Launch();
  Frames(1);
  EXPECT_TRUE(audio->isSoundEnabled);
  EXPECT_TRUE(audio->isMusicEnabled);
  EXPECT_TRUE(vibro->isVibroEnabled);
  EXPECT_TRUE(store.All().empty()) << "reading the switches writes nothing";
  EXPECT_TRUE(soundEvents.empty());
  EXPECT_TRUE(musicEvents.empty());

  Frames(53);  // 0.9 s
  EXPECT_EQ(device.CurrentMusic(), nullptr);
  // 1 + 53 + 12 = 66 frames, or 1.1 s, which is just past the one-second delay.
  Frames(12);
  EXPECT_TRUE(device.IsMusicPlaying());
  EXPECT_TRUE(device.IsMusicLooping());
  EXPECT_EQ(device.CurrentMusic(), &song);
  PlayEveryEffect();
  // Drain lists one-shots only; the music start is not among them.
  EXPECT_EQ(device.Drain(), (std::vector<Played>{{"click", 1.0f}, {"gameOver", 1.0f}, {"fx", 1.0f}, {"fx", 0.8f}}));
}

TEST_F(AudioSwitches, TogglesStoreTheInvertedKeysAnnounceAndPersist) {
  struct Case {
    const char* what;
    std::string_view key;
    std::function<void(AudioManager&)> toggle;
    std::function<bool(const AudioManager&)> state;
    // A pointer, so that a const Case can still clear the fixture's vector.
    std::vector<bool>* events;
  };
  const Case cases[] = {
      {"sound", save::keys::IsSoundEnabled.name, [](AudioManager& a) { a.ToggleSoundStatus(); },
       [](const AudioManager& a) { return a.isSoundEnabled; }, &soundEvents},
      {"music", save::keys::IsMusicEnabled.name, [](AudioManager& a) { a.ToggleMusicStatus(); },
       [](const AudioManager& a) { return a.isMusicEnabled; }, &musicEvents},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The case before ends switched off with 1 stored, so the store is emptied before the next
    // launch.
    store.DeleteAll();
    soundEvents.clear();
    musicEvents.clear();
    Launch();
    c.toggle(*audio);
    EXPECT_FALSE(c.state(*audio));
    // The fallback of -1 tells a missing key from a stored 0.
    EXPECT_EQ(store.GetInt(c.key, -1), 1) << "1 means off";
    c.toggle(*audio);
    EXPECT_TRUE(c.state(*audio));
    EXPECT_EQ(store.GetInt(c.key, -1), 0);
    // The third toggle leaves the switch off, which gives the relaunch below a stored 1 to read.
    c.toggle(*audio);
    EXPECT_EQ(*c.events, (std::vector<bool>{false, true, false}));

    // The next start reads it back, keeps it off, and says so.
    c.events->clear();
    Launch();
    EXPECT_FALSE(c.state(*audio));
    // Only a switch that starts off is announced; the fresh install test sees no event when both
    // are on.
    EXPECT_EQ(*c.events, (std::vector<bool>{false}));
  }
}

TEST_F(AudioSwitches, SwitchedOffGamePlaysNoEffectNotEvenTheClickThatSwitchesItBackOn) {
  Launch();
  PressSoundButton();  // switching off still clicks
  EXPECT_FALSE(audio->isSoundEnabled);
  EXPECT_EQ(device.Drain(), (std::vector<Played>{{"click", 1.0f}}));

  PlayEveryEffect();
  Launch();  // and after a restart
  EXPECT_FALSE(audio->isSoundEnabled);
  PlayEveryEffect();
  PressSoundButton();  // switching on is silent
  EXPECT_TRUE(audio->isSoundEnabled);
  // Nothing was drained since the first click, so this covers the effects before the restart,
  // those after it and the last button press.
  EXPECT_TRUE(device.Drain().empty());

  audio->PlaySound(&fx, 0.8f);
  audio->PlaySound(nullptr);  // a missing clip is skipped
  audio->clickSound = nullptr;
  audio->PlayButtonClickSound();
  EXPECT_EQ(device.Drain(), (std::vector<Played>{{"fx", 0.8f}}));
}

TEST_F(AudioSwitches, MusicPausesWhenSwitchedOffAndResumesWhereItStopped) {
  Launch();
  // 70 frames are about 1.17 s, enough for the delayed start to have happened.
  Frames(70);
  ASSERT_TRUE(device.IsMusicPlaying());
  audio->ToggleSoundStatus();  // the effects switch leaves the music alone
  EXPECT_TRUE(device.IsMusicPlaying());

  audio->ToggleMusicStatus();
  EXPECT_TRUE(device.IsMusicPaused());
  EXPECT_EQ(device.CurrentMusic(), &song);
  // Half a second passes while paused, so a start made by the frames themselves would show in
  // musicStarts.
  Frames(30);
  audio->ToggleMusicStatus();
  EXPECT_TRUE(device.IsMusicPlaying());
  EXPECT_EQ(device.musicStarts, 1) << "resumed, not started again";

  // Once the music object is disabled it stops following the switch.
  music->SetEnabled(false);
  audio->ToggleMusicStatus();
  // Disabling the object does not stop the music either; the voice simply keeps its state.
  EXPECT_TRUE(device.IsMusicPlaying());
}

TEST_F(AudioSwitches, MusicOffAtLaunchNeverStartsUntilSwitchedOn) {
  store.SetInt(save::keys::IsMusicEnabled.name, 1);
  Launch();
  // Two seconds, twice the usual delay.
  Frames(120);
  EXPECT_EQ(device.musicStarts, 0);
  audio->ToggleMusicStatus();
  // No frame runs after the toggle, so switching on starts the music at once, without the delay.
  EXPECT_TRUE(device.IsMusicPlaying());
  EXPECT_TRUE(device.IsMusicLooping());
  EXPECT_EQ(device.CurrentMusic(), &song);
}

TEST_F(AudioSwitches, VibrationWaitsForStartAndStopsWhenSwitchedOff) {
  Launch();
  vibro->Vibrate();  // before the manager started
  EXPECT_TRUE(vibration.requests.empty());
  EXPECT_FALSE(vibration.initialised);
  Frames(1);
  EXPECT_TRUE(vibration.initialised);
  vibro->Vibrate();
  // One request, not two: the early call was dropped, not queued until the start.
  EXPECT_EQ(vibration.requests, (std::vector<int>{50}));

  vibro->ToogleVibroStatus();
  EXPECT_FALSE(vibro->isVibroEnabled);
  // This key is stored directly, 0 for off and 1 for on, the opposite of the sound and music keys.
  EXPECT_EQ(store.GetInt(save::keys::IsVibroEnabled.name, -1), 0);
  EXPECT_EQ(vibroEvents, 1);
  vibro->Vibrate();
  EXPECT_EQ(vibration.requests.size(), 1u);

  Launch();
  // Without this frame the next Vibrate would be ignored for want of a start, and the test would
  // prove nothing about the switch.
  Frames(1);
  EXPECT_FALSE(vibro->isVibroEnabled);
  vibro->Vibrate();
  EXPECT_EQ(vibration.requests.size(), 1u);
  vibro->ToogleVibroStatus();
  EXPECT_EQ(store.GetInt(save::keys::IsVibroEnabled.name, -1), 1);
  vibro->Vibrate();
  EXPECT_EQ(vibration.requests, (std::vector<int>{50, 50}));
}

TEST_F(AudioSwitches, DefaultSoundsFillOnlyWhatTheBuilderLeftEmpty) {
  Launch();
  // Launch fills all three sounds, so two are emptied here and the click is left to show that a
  // set sound is kept.
  audio->gameOverSound = nullptr;
  music->BGMusicMain = nullptr;
  game::AssignDefaultSounds(*audio);
  game::AssignDefaultSounds(*music);
  const game::SoundLibrary& lib = game::SoundLibrary::Get();
  EXPECT_EQ(audio->clickSound, &click);
  EXPECT_EQ(audio->gameOverSound, &lib.GameOver());
  EXPECT_EQ(music->BGMusicMain, &lib.Music());
}
