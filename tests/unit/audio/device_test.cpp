// Audio devices and the audio source component: the recording device that tests and the
// automation protocol read, the source's ownership of the music voice, and the SDL mixer
// device on SDL's dummy and disk drivers (plays, pauses and resumes from the same point,
// closes its output after silence and opens it again for the next sound) and without an
// output (silent, one log line).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "platform/services/StandaloneServices.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SdlMixerAudio.h"
#include "platform/audio/Synth.h"

using namespace platform;
using Played = RecordingAudioDevice::PlayedSound;

namespace {

AudioClip Tone(const std::string& name, float seconds, int rate = 44100, int channels = 2) {
  AudioClip c;
  c.name = name;
  c.sampleRate = rate;
  c.channels = channels;
  const auto frames = static_cast<std::size_t>(seconds * static_cast<float>(rate));
  c.samples.resize(frames * static_cast<std::size_t>(channels));
  for (std::size_t i = 0; i < frames; ++i)
    for (int ch = 0; ch < channels; ++ch)
      c.samples[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(ch)] =
          static_cast<std::int16_t>(8000.0 * std::sin(6.283185 * 440.0 * static_cast<double>(i) / rate));
  return c;
}

// Sets SDL_AUDIODRIVER for one test and puts the old value back.
class DriverScope {
 public:
  explicit DriverScope(const char* driver) {
    if (const char* old = std::getenv("SDL_AUDIODRIVER")) old_ = old;
    ::setenv("SDL_AUDIODRIVER", driver, 1);
  }
  ~DriverScope() {
    if (old_) {
      ::setenv("SDL_AUDIODRIVER", old_->c_str(), 1);
    } else {
      ::unsetenv("SDL_AUDIODRIVER");
    }
  }

 private:
  std::optional<std::string> old_;
};

// Collects log lines while alive.
class LogCapture {
 public:
  LogCapture() {
    Log::SetEchoToStderr(false);
    Log::SetHook([this](LogLevel level, std::string_view text) { lines.push_back({level, std::string(text)}); });
  }
  ~LogCapture() {
    Log::SetHook({});
    Log::SetEchoToStderr(true);
  }
  std::vector<std::pair<LogLevel, std::string>> lines;
};

bool WaitFor(const std::function<bool()>& done, double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// SDL's disk driver writes every buffer the device sends to a file, starting the file again
// at each open; a buffer takes 1 ms, so a test need not wait in real time.
class DiskOutput {
 public:
  DiskOutput() : driver_("disk") {
    ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    ::setenv("SDL_DISKAUDIODELAY", "1", 1);
  }
  ~DiskOutput() {
    ::unsetenv("SDL_DISKAUDIOFILE");
    ::unsetenv("SDL_DISKAUDIODELAY");
    std::remove(file.c_str());
  }
  // What the last open wrote, from its first sound on (the output runs silence before it),
  // whole frames.
  std::vector<std::int16_t> Sound() const {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::int16_t> out;
    std::int16_t s = 0;
    while (in.read(reinterpret_cast<char*>(&s), sizeof s)) out.push_back(s);
    auto first = std::find_if(out.begin(), out.end(), [](std::int16_t v) { return v != 0; });
    out.erase(out.begin(), first - (first - out.begin()) % 2);
    return out;
  }

  // One file per process: CTest runs these tests side by side.
  const std::string file = ::testing::TempDir() + "device_output_" + std::to_string(::getpid()) + ".raw";

 private:
  DriverScope driver_;
};

// A stereo ramp: frame i holds 10 (i + 1) and its negative, none of them zero.
AudioClip Ramp(int frames) {
  AudioClip ramp;
  ramp.name = "ramp";
  for (int i = 0; i < frames; ++i)
    ramp.samples.insert(ramp.samples.end(), {static_cast<std::int16_t>(10 * (i + 1)), static_cast<std::int16_t>(-10 * (i + 1))});
  return ramp;
}

// `fx` at half volume, whole, at the start of `out`.
void ExpectHalfVolumeEffect(const std::vector<std::int16_t>& out, const AudioClip& fx) {
  std::size_t lead = 0;  // the tone starts on a zero sample
  while (fx.samples[lead] == 0) ++lead;
  ASSERT_GE(out.size(), fx.samples.size() - lead);
  for (std::size_t i = lead; i < fx.samples.size(); ++i)
    ASSERT_EQ(out[i - lead], fx.samples[i] * 64 / 128) << "sample " << i;
}

// SDL's audio threads alive in this process.
int SdlAudioThreads() {
  int n = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    n += name.rfind("SDLAudio", 0) == 0 ? 1 : 0;
  }
  return n;
}

}  // namespace

TEST(RecordingAudioDevice, RecordsOneShotsInOrderAndTracksTheMusicVoice) {
  RecordingAudioDevice d;
  const AudioClip a = Tone("a", 0.01f), b = Tone("b", 0.01f), m = Tone("m", 0.5f);
  EXPECT_TRUE(d.IsSilent());
  d.PlayOneShot(a, 1.0f);
  d.PlayOneShot(b, 0.8f);
  d.PlayOneShot(a, 3.0f);  // clamped
  EXPECT_EQ(d.Drain(), (std::vector<Played>{{"a", 1.0f}, {"b", 0.8f}, {"a", 1.0f}}));
  EXPECT_TRUE(d.played.empty());

  EXPECT_FALSE(d.IsMusicPlaying());
  d.ResumeMusic();  // nothing to resume
  EXPECT_FALSE(d.IsMusicPlaying());
  d.PlayMusic(m, true);
  EXPECT_TRUE(d.IsMusicPlaying());
  EXPECT_TRUE(d.IsMusicLooping());
  d.PauseMusic();
  EXPECT_FALSE(d.IsMusicPlaying());
  EXPECT_TRUE(d.IsMusicPaused());
  EXPECT_EQ(d.CurrentMusic(), &m);
  d.ResumeMusic();
  EXPECT_TRUE(d.IsMusicPlaying());
  EXPECT_EQ(d.musicStarts, 1);
  d.StopMusic();
  EXPECT_FALSE(d.IsMusicPlaying());
  EXPECT_EQ(d.CurrentMusic(), nullptr);
}

TEST(AudioSource, PlaysThroughTheSceneDeviceAndOwnsTheMusicVoice) {
  RecordingAudioDevice device;
  StandaloneServices standalone;
  Services services = standalone.Get();
  services.audio = &device;
  Scene scene(&services);
  const AudioClip fx = Tone("fx", 0.01f), song = Tone("song", 1.0f), other = Tone("other", 1.0f);

  auto* a = scene.CreateObject("A")->AddComponent<AudioSource>();
  auto* b = scene.CreateObject("B")->AddComponent<AudioSource>();
  a->volume = 0.5f;
  a->PlayOneShot(fx, 0.8f);
  a->PlayOneShot(fx);
  EXPECT_EQ(device.Drain(), (std::vector<Played>{{"fx", 0.4f}, {"fx", 0.5f}}));

  a->Play();  // no clip: nothing
  EXPECT_FALSE(device.IsMusicPlaying());
  a->clip = &song;
  a->loop = true;
  a->Play();
  EXPECT_TRUE(a->IsPlaying());
  EXPECT_TRUE(device.IsMusicLooping());
  a->Pause();
  EXPECT_FALSE(a->IsPlaying());
  EXPECT_TRUE(a->IsPaused());
  a->UnPause();
  EXPECT_TRUE(a->IsPlaying());
  EXPECT_EQ(device.musicStarts, 1);

  // Another source takes the voice; the first one no longer controls it.
  b->clip = &other;
  b->Play();
  EXPECT_FALSE(a->IsPlaying());
  a->Pause();
  a->Stop();
  EXPECT_TRUE(b->IsPlaying());
  EXPECT_EQ(device.CurrentMusic(), &other);

  // Destroying the owner stops its music.
  scene.Destroy(b->gameObject());
  scene.Tick();
  EXPECT_EQ(device.CurrentMusic(), nullptr);
}

// A scene made without services still has a device: its stand-in records and plays nothing.
TEST(AudioSource, ASceneWithoutServicesPlaysIntoARecordingDevice) {
  Scene bare;
  auto* device = dynamic_cast<RecordingAudioDevice*>(bare.GetServices().audio);
  ASSERT_NE(device, nullptr);
  EXPECT_TRUE(device->IsSilent());
  const AudioClip fx = Tone("fx", 0.01f), song = Tone("song", 1.0f);
  auto* src = bare.CreateObject("A")->AddComponent<AudioSource>();
  src->PlayOneShot(fx);
  EXPECT_EQ(device->Drain(), (std::vector<Played>{{"fx", 1.0f}}));
  src->clip = &song;
  src->Play();
  src->Pause();
  EXPECT_TRUE(src->IsPaused());
  src->Stop();
  EXPECT_FALSE(src->IsPlaying());
  EXPECT_EQ(device->CurrentMusic(), nullptr);
}

// ---- the SDL mixer device -------------------------------------------------------------------

TEST(SdlMixerAudioDevice, DummyDriverPlaysAndResumesMusicWhereItPaused) {
  DriverScope driver("dummy");
  const AudioClip fx = Tone("fx", 0.05f);
  const AudioClip mono = Tone("mono", 0.05f, 22050, 1);  // needs converting
  const AudioClip song = synth::MixBuffer(2.0f).ToClip("song");
  for (int round = 0; round < 3; ++round) {  // open and close repeatedly in one process
    SdlMixerAudioDevice d;
    ASSERT_FALSE(d.IsSilent()) << "the dummy driver always opens";
    // More overlapping voices than channels: the oldest are cut, nothing fails.
    for (int i = 0; i < SdlMixerAudioDevice::kEffectChannels + 8; ++i) d.PlayOneShot(fx, 0.5f);
    d.PlayOneShot(mono, 1.0f);
    EXPECT_EQ(d.CachedChunkCount(), 2u);  // one chunk per clip, not per play

    d.PlayMusic(song, true);
    EXPECT_TRUE(d.IsMusicPlaying());
    ASSERT_TRUE(WaitFor([&] { return d.MusicPositionSeconds() > 0.1; }, 5.0)) << "the dummy device consumes audio";
    d.PauseMusic();
    EXPECT_FALSE(d.IsMusicPlaying());
    std::this_thread::sleep_for(std::chrono::milliseconds(30));  // a buffer in flight may finish
    const double paused = d.MusicPositionSeconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(d.MusicPositionSeconds(), paused) << "nothing plays while paused";
    d.ResumeMusic();
    EXPECT_TRUE(d.IsMusicPlaying());
    ASSERT_TRUE(WaitFor([&] { return d.MusicPositionSeconds() > paused + 0.05; }, 5.0));
    EXPECT_LT(d.MusicPositionSeconds(), paused + 1.0) << "resumed, not restarted or skipped";
    d.StopMusic();
    EXPECT_EQ(d.CurrentMusic(), nullptr);
  }
}

TEST(SdlMixerAudioDevice, OutputIsPausedWhileNothingPlays) {
  DriverScope driver("dummy");
  const AudioClip fx = Tone("fx", 0.05f);
  const AudioClip song = Tone("song", 0.5f);
  SdlMixerAudioDevice d;
  ASSERT_FALSE(d.IsSilent());
  EXPECT_TRUE(d.IsOutputPaused()) << "nothing plays after opening";
  d.PlayOneShot(fx, 0.0f);
  EXPECT_TRUE(d.IsOutputPaused()) << "a silent effect is not played";

  d.PlayOneShot(fx, 1.0f);
  EXPECT_FALSE(d.IsOutputPaused()) << "playing resumes the output at once";
  ASSERT_TRUE(WaitFor([&] { return d.IsOutputPaused(); }, 5.0)) << "the last effect's end pauses it";

  d.PlayMusic(song, true);
  EXPECT_FALSE(d.IsOutputPaused());
  d.PauseMusic();
  ASSERT_TRUE(WaitFor([&] { return d.IsOutputPaused(); }, 5.0)) << "paused music is silence";
  d.PlayOneShot(fx, 1.0f);  // an effect over paused music
  EXPECT_FALSE(d.IsOutputPaused());
  ASSERT_TRUE(WaitFor([&] { return d.IsOutputPaused(); }, 5.0)) << "the music is still paused";
  d.ResumeMusic();
  EXPECT_FALSE(d.IsOutputPaused());
  d.StopMusic();
  ASSERT_TRUE(WaitFor([&] { return d.IsOutputPaused(); }, 5.0));

  // Music that ends on its own (not looped) pauses the output too, and so does a clip that
  // goes away while it plays.
  d.PlayMusic(fx, false);
  EXPECT_FALSE(d.IsOutputPaused());
  ASSERT_TRUE(WaitFor([&] { return d.IsOutputPaused(); }, 5.0));
  {
    const AudioClip brief = Tone("brief", 2.0f);
    d.PlayOneShot(brief, 1.0f);
    EXPECT_FALSE(d.IsOutputPaused());
  }
  EXPECT_TRUE(WaitFor([&] { return d.IsOutputPaused(); }, 5.0));
  EXPECT_TRUE(d.IsOutputOpen()) << "a silence shorter than the close delay keeps the output open";
}

// What the device sends to the output: an effect scaled by its volume, and a looped music
// clip repeated sample for sample across buffer boundaries (its length is no multiple of the
// buffer's).
TEST(SdlMixerAudioDevice, OutputIsTheVoicesScaledAndLoopedExactly) {
  DiskOutput disk;
  const AudioClip ramp = Ramp(1000);
  const AudioClip fx = Tone("fx", 0.05f);
  {
    SdlMixerAudioDevice d;
    ASSERT_FALSE(d.IsSilent());
    d.PlayOneShot(fx, 0.5f);
    EXPECT_TRUE(WaitFor([&] { return d.IsOutputPaused(); }, 5.0));
  }
  ExpectHalfVolumeEffect(disk.Sound(), fx);

  {
    SdlMixerAudioDevice d;
    d.PlayMusic(ramp, true);
    // At least six loops mixed: the position went back at least six times.
    double last = 0;
    int wraps = 0;
    EXPECT_TRUE(WaitFor([&] {
      const double at = d.MusicPositionSeconds();
      wraps += at < last ? 1 : 0;
      last = at;
      return wraps >= 6;
    }, 10.0));
    d.StopMusic();
  }
  const auto music = disk.Sound();
  ASSERT_GE(music.size(), 5 * ramp.samples.size()) << "several loops were mixed";
  for (std::size_t i = 0; i < 5 * ramp.samples.size(); ++i)
    ASSERT_EQ(music[i], ramp.samples[i % ramp.samples.size()]) << "sample " << i;
}

// After a stretch of silence the output closes and SDL's audio thread ends; the next sound
// opens it again and arrives whole, from its first sample.
TEST(SdlMixerAudioDevice, ClosesAfterSilenceAndPlaysTheNextSoundWhole) {
  DiskOutput disk;
  const AudioClip fx = Tone("fx", 0.05f);
  {
    SdlMixerAudioDevice d(0.1);
    ASSERT_FALSE(d.IsSilent());
    EXPECT_TRUE(WaitFor([] { return SdlAudioThreads() == 1; }, 5.0));  // it names itself once running
    ASSERT_TRUE(WaitFor([&] { return !d.IsOutputOpen(); }, 5.0)) << "nothing played since the open";
    EXPECT_TRUE(WaitFor([] { return SdlAudioThreads() == 0; }, 5.0)) << "SDL's audio thread ends";
    EXPECT_TRUE(d.IsOutputPaused());
    d.PlayOneShot(fx, 0.5f);
    ASSERT_TRUE(WaitFor([&] { return d.Reopens() == 1; }, 5.0)) << "the sound opens it again";
    ASSERT_TRUE(WaitFor([&] { return !d.IsOutputOpen(); }, 5.0)) << "and it closes again after the sound";
    EXPECT_FALSE(d.IsSilent());
  }
  ExpectHalfVolumeEffect(disk.Sound(), fx);
}

// A sound asked for at any moment around a close (before it, while SDL's thread is being
// ended, after it) is mixed: the close on the dummy driver takes some 60 ms, and the sounds
// come at delays spread over 0-90 ms after the output fell silent.
TEST(SdlMixerAudioDevice, ASoundAtAnyMomentOfACloseIsMixed) {
  DriverScope driver("dummy");
  const AudioClip song = Tone("song", 0.5f);
  SdlMixerAudioDevice d(0.0);  // closes as soon as it is silent
  ASSERT_FALSE(d.IsSilent());
  for (int delayMs = 0; delayMs <= 90; delayMs += 6) {
    SCOPED_TRACE(delayMs);
    d.PlayMusic(song, true);
    ASSERT_TRUE(WaitFor([&] { return d.MusicPositionSeconds() > 0; }, 5.0));
    d.StopMusic();
    ASSERT_TRUE(WaitFor([&] { return d.IsOutputPaused(); }, 5.0));
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
  }
  EXPECT_GT(d.Reopens(), 0);
  EXPECT_FALSE(d.IsSilent());
}

// Music paused while the output closes continues from the sample it paused on.
TEST(SdlMixerAudioDevice, MusicPausedAcrossACloseResumesWhereItWas) {
  DiskOutput disk;
  const AudioClip ramp = Ramp(1000);
  std::size_t pausedAt = 0;  // frame of the loop
  {
    SdlMixerAudioDevice d(0.1);
    d.PlayMusic(ramp, true);
    ASSERT_TRUE(WaitFor([&] { return d.MusicPositionSeconds() > 0; }, 5.0));
    d.PauseMusic();
    ASSERT_TRUE(WaitFor([&] { return !d.IsOutputOpen(); }, 5.0));
    EXPECT_FALSE(d.IsMusicPlaying());
    pausedAt = static_cast<std::size_t>(std::lround(d.MusicPositionSeconds() * 44100));
    d.ResumeMusic();
    EXPECT_TRUE(d.IsMusicPlaying());
    ASSERT_TRUE(WaitFor([&] { return d.MusicPositionSeconds() * 44100 > static_cast<double>(pausedAt) + 200; }, 5.0));
    EXPECT_EQ(d.Reopens(), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    d.StopMusic();
  }
  const auto out = disk.Sound();
  ASSERT_GE(out.size(), 4000u);
  for (std::size_t i = 0; i < 2000; ++i)
    ASSERT_EQ(out[2 * i], ramp.samples[2 * ((pausedAt + i) % 1000)]) << "frame " << i << " after resuming at " << pausedAt;
}

TEST(SdlMixerAudioDevice, ChunksAreFreedWhicheverGoesFirst) {
  DriverScope driver("dummy");
  AudioClip lasting = Tone("lasting", 0.05f);
  {
    SdlMixerAudioDevice d;
    ASSERT_FALSE(d.IsSilent());
    {
      const AudioClip brief = Tone("brief", 0.05f);
      d.PlayOneShot(brief, 1.0f);
      d.PlayMusic(brief, true);
      EXPECT_EQ(d.CachedChunkCount(), 1u);
    }
    // The clip went first: its chunk is gone and the device no longer holds it as music.
    EXPECT_EQ(d.CachedChunkCount(), 0u);
    EXPECT_EQ(d.CurrentMusic(), nullptr);
    d.PlayOneShot(lasting, 1.0f);
    EXPECT_NE(lasting.backend.Owner(), nullptr);
    // A moved-from clip lets its chunk go too.
    AudioClip moved = std::move(lasting);
    EXPECT_EQ(d.CachedChunkCount(), 0u);
    d.PlayOneShot(moved, 1.0f);
    EXPECT_EQ(d.CachedChunkCount(), 1u);
    lasting = std::move(moved);
    d.PlayOneShot(lasting, 1.0f);
    EXPECT_EQ(d.CachedChunkCount(), 1u);
  }
  // The device went first: the clip's slot is empty again.
  EXPECT_EQ(lasting.backend.Owner(), nullptr);
}

// No output at the start (a driver that does not exist) or at a later reopen (the disk
// driver's file cannot be made): the device plays nothing, keeps the music voice's state and
// says so in one line.
TEST(SdlMixerAudioDevice, NoOutputRunsSilentlyAndSaysSoOnce) {
  const AudioClip fx = Tone("fx", 0.05f), song = Tone("song", 0.5f);
  for (const bool later : {false, true}) {
    SCOPED_TRACE(later ? "a reopen fails" : "the first open fails");
    std::optional<DriverScope> missing;
    std::optional<DiskOutput> disk;
    if (later) {
      disk.emplace();
    } else {
      missing.emplace("nonexistent-driver");
    }
    LogCapture log;
    {
      SdlMixerAudioDevice d(0.05);
      if (later) {
        ASSERT_FALSE(d.IsSilent());
        ::setenv("SDL_DISKAUDIOFILE", "/nonexistent-folder/output.raw", 1);
        ASSERT_TRUE(WaitFor([&] { return !d.IsOutputOpen(); }, 5.0));
        EXPECT_TRUE(log.lines.empty());
      }
      d.PlayOneShot(fx, 1.0f);
      ASSERT_TRUE(WaitFor([&] { return d.IsSilent(); }, 5.0));
      for (int i = 0; i < 4; ++i) d.PlayOneShot(fx, 1.0f);
      EXPECT_FALSE(d.IsOutputOpen());
      EXPECT_EQ(d.CachedChunkCount(), later ? 1u : 0u);
      // The music voice's state is still kept.
      d.PlayMusic(song, true);
      EXPECT_TRUE(d.IsMusicPlaying());
      d.PauseMusic();
      EXPECT_FALSE(d.IsMusicPlaying());
      d.ResumeMusic();
      EXPECT_TRUE(d.IsMusicPlaying());
      EXPECT_EQ(d.MusicPositionSeconds(), 0.0);
    }
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].first, LogLevel::Info);
    EXPECT_NE(log.lines[0].second.find("runs silently"), std::string::npos) << log.lines[0].second;
  }
}

TEST(SdlMixerAudioDevice, OnlyOneOpensAtATime) {
  DriverScope driver("dummy");
  LogCapture log;
  SdlMixerAudioDevice first;
  ASSERT_FALSE(first.IsSilent());
  {
    SdlMixerAudioDevice second;
    EXPECT_TRUE(second.IsSilent());
  }
  EXPECT_FALSE(first.IsSilent());
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].second.find("runs silently"), std::string::npos);
}
