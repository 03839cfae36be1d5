#include "platform/audio/SdlMixerAudio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>

#include "platform/Log.h"

namespace platform {

namespace {

constexpr int kMusicChannel = 0;  // reserved: never picked for effects
constexpr int kBufferFrames = 1024;  // about 23 ms at 44.1 kHz
int g_openDevices = 0;            // one open device at a time

void LogSilent(const std::string& why) { Log::Info("Audio: " + why + "; the game runs silently."); }
std::string NoDevice() { return std::string("no audio device could be opened (") + SDL_GetError() + ")"; }

}  // namespace

SdlMixerAudioDevice::SdlMixerAudioDevice(double closeAfterSeconds)
    : closeAfter_(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(closeAfterSeconds))) {
  if (g_openDevices > 0) {
    LogSilent("another audio device is already open");
    return;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    LogSilent(NoDevice());
    return;
  }
  subsystem_ = true;
  // The rate and channel count may follow the hardware (clips are converted to them); the
  // sample format is always 16-bit, converted by SDL where the hardware wants another.
  const std::uint32_t id = OpenOutput(44100, 2, true, &frequency_, &channels_);
  if (id == 0) {
    LogSilent(NoDevice());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
    return;
  }
  // Opened paused; it runs from the first sound on, and closes if none comes.
  output_ = id;
  phase_ = Phase::Open;
  outputPaused_ = true;
  silentSince_ = Clock::now();
  open_ = true;
  counted_ = true;
  ++g_openDevices;
  try {
    keeper_ = std::thread([this] { Keep(); });
  } catch (const std::system_error&) {
    // No threads: the output stays open and only pauses while silent.
  }
}

SdlMixerAudioDevice::~SdlMixerAudioDevice() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  if (keeper_.joinable()) keeper_.join();
  // Only this thread calls SDL from here on.
  if (phase_ == Phase::Open) SDL_CloseAudioDevice(output_);  // the audio thread has stopped when this returns
  for (AudioClipCache* slot : cached_) {
    delete static_cast<Chunk*>(slot->HandleFor(this));
    slot->Forget();
  }
  cached_.clear();
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  if (counted_) --g_openDevices;
}

std::uint32_t SdlMixerAudioDevice::OpenOutput(int frequency, int channels, bool allowChanges, int* gotFrequency,
                                              int* gotChannels) {
  SDL_AudioSpec want{}, have{};
  want.freq = frequency;
  want.format = AUDIO_S16SYS;
  want.channels = static_cast<Uint8>(channels);
  want.samples = kBufferFrames;
  want.callback = [](void* self, Uint8* stream, int len) { Mix(self, stream, len); };
  want.userdata = this;
  const int changes = allowChanges ? SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE : 0;
  const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, changes);
  if (id != 0 && gotFrequency) *gotFrequency = have.freq;
  if (id != 0 && gotChannels) *gotChannels = have.channels;
  return id;
}

void SdlMixerAudioDevice::Mix(void* self, std::uint8_t* stream, int len) {
  auto& d = *static_cast<SdlMixerAudioDevice*>(self);
  std::memset(stream, 0, static_cast<std::size_t>(len));  // silence of signed 16-bit
  std::lock_guard<std::mutex> lock(d.mutex_);
  if (d.phase_ == Phase::Closing) return;  // a voice that comes now plays whole after the reopen
  const auto want = static_cast<std::uint32_t>(len);
  for (int c = 0; c <= kEffectChannels; ++c) {
    Voice& v = d.voices_[static_cast<std::size_t>(c)];
    if (!v.chunk || v.paused) continue;
    std::uint32_t done = 0;
    while (v.chunk && done < want) {
      const std::uint32_t n = std::min(want - done, v.chunk->bytes - v.pos);
      SDL_MixAudioFormat(stream + done, v.chunk->data + v.pos, AUDIO_S16SYS, n, v.volume);
      v.pos += n;
      done += n;
      if (v.pos >= v.chunk->bytes) {
        if (v.loop) {
          v.pos = 0;
        } else {
          v.chunk = nullptr;  // finished
        }
      }
    }
    if (c == kMusicChannel) d.musicBytes_.fetch_add(done, std::memory_order_relaxed);
  }
  // Nothing audible is left: the output pauses once this buffer is played, and the silence
  // starts counting. SDL calls this with the device's lock held, and the lock is recursive.
  if (!d.AudibleLocked() && !d.outputPaused_) {
    d.outputPaused_ = true;
    d.silentSince_ = Clock::now();
    SDL_PauseAudioDevice(d.output_, 1);
    d.changed_.notify_all();
  }
}

bool SdlMixerAudioDevice::AudibleLocked() const {
  for (const Voice& v : voices_)
    if (v.chunk && !v.paused) return true;
  return false;
}

void SdlMixerAudioDevice::StartOutput() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (phase_ == Phase::Closed || phase_ == Phase::Closing) {
    changed_.notify_all();  // the keeper opens it (once a close under way has ended)
    return;
  }
  if (phase_ != Phase::Open || !outputPaused_) return;
  // The audio thread does not run while paused, and the keeper closes only a paused output:
  // the SDL call below is this thread's alone.
  outputPaused_ = false;
  const std::uint32_t id = output_;
  lock.unlock();
  SDL_PauseAudioDevice(id, 0);
}

bool SdlMixerAudioDevice::Live() {
  if (open_ && lost_.load(std::memory_order_acquire)) {
    open_ = false;
    std::string why;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      why.swap(lostWhy_);
    }
    LogSilent(why);
  }
  return open_;
}

void SdlMixerAudioDevice::Keep() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stop_) {
    if (phase_ == Phase::Closed && AudibleLocked()) {
      // A sound came after the close: open again, in the first open's format exactly, so
      // every prepared chunk and the music's position stay valid (SDL converts if the
      // hardware now wants another).
      phase_ = Phase::Opening;
      lock.unlock();
      const std::uint32_t id = OpenOutput(frequency_, channels_, false, nullptr, nullptr);
      const std::string why = id ? std::string() : NoDevice();
      lock.lock();
      if (id == 0) {
        phase_ = Phase::Failed;
        voices_.fill(Voice{});
        lostWhy_ = why;
        lost_.store(true, std::memory_order_release);  // said by the main thread at its next call
        continue;
      }
      output_ = id;
      phase_ = Phase::Open;
      outputPaused_ = false;
      ++reopens_;
      lock.unlock();
      SDL_PauseAudioDevice(id, 0);
      lock.lock();
      continue;
    }
    if (phase_ != Phase::Open || !outputPaused_ || AudibleLocked()) {
      changed_.wait(lock);
      continue;
    }
    const Clock::time_point due = silentSince_ + closeAfter_;
    if (Clock::now() < due) {
      changed_.wait_until(lock, due);
      continue;
    }
    phase_ = Phase::Closing;
    const std::uint32_t id = output_;
    lock.unlock();
    SDL_CloseAudioDevice(id);  // returns once SDL's audio thread has ended
    lock.lock();
    phase_ = Phase::Closed;
    output_ = 0;
  }
}

SdlMixerAudioDevice::Chunk* SdlMixerAudioDevice::ChunkFor(const AudioClip& clip) {
  if (void* h = clip.backend.HandleFor(this)) return static_cast<Chunk*>(h);
  if (clip.samples.empty() || clip.channels <= 0 || clip.sampleRate <= 0) return nullptr;
  const int bytes = static_cast<int>(clip.samples.size() * sizeof(std::int16_t));
  auto chunk = std::make_unique<Chunk>();
  if (clip.sampleRate == frequency_ && clip.channels == channels_) {
    // The device reads the clip's own samples; the clip outlives the chunk (AudioClip.h).
    chunk->data = reinterpret_cast<const std::uint8_t*>(clip.samples.data());
    chunk->bytes = static_cast<std::uint32_t>(bytes);
  } else {
    SDL_AudioStream* s = SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(clip.channels), clip.sampleRate,
                                            AUDIO_S16SYS, static_cast<Uint8>(channels_), frequency_);
    int avail = 0;
    if (s && SDL_AudioStreamPut(s, clip.samples.data(), bytes) == 0 && SDL_AudioStreamFlush(s) == 0) {
      avail = SDL_AudioStreamAvailable(s);
      if (avail > 0) {
        chunk->converted.resize(static_cast<std::size_t>(avail));
        avail = SDL_AudioStreamGet(s, chunk->converted.data(), avail);
      }
    }
    if (s) SDL_FreeAudioStream(s);
    // Whole frames only, so a loop never shifts its channels.
    const int frame = channels_ * static_cast<int>(sizeof(std::int16_t));
    avail = avail > 0 ? avail - avail % frame : 0;
    if (avail <= 0) {
      Log::Error("Audio: cannot convert clip " + clip.name + " to the device format");
      return nullptr;
    }
    chunk->data = chunk->converted.data();
    chunk->bytes = static_cast<std::uint32_t>(avail);
  }
  Chunk* made = chunk.release();
  clip.backend.Store(this, made);
  cached_.push_back(&clip.backend);
  return made;
}

void SdlMixerAudioDevice::ReleaseCached(AudioClipCache& slot) noexcept {
  auto it = std::find(cached_.begin(), cached_.end(), &slot);
  if (it == cached_.end()) return;
  cached_.erase(it);
  if (music_ && &music_->backend == &slot) {
    music_ = nullptr;
    musicPaused_ = false;
  }
  auto* chunk = static_cast<Chunk*>(slot.HandleFor(this));
  {
    // Every voice still playing it stops before it is freed.
    std::lock_guard<std::mutex> lock(mutex_);
    for (Voice& v : voices_)
      if (v.chunk == chunk) v.chunk = nullptr;
  }
  delete chunk;
}

void SdlMixerAudioDevice::PlayOneShot(const AudioClip& clip, float volume) {
  if (!Live() || !(volume > 0.0f)) return;
  const Chunk* chunk = ChunkFor(clip);
  if (!chunk) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The first idle effect channel, or else the one whose effect started longest ago.
    Voice* pick = nullptr;
    for (int c = 1; c <= kEffectChannels && !pick; ++c)
      if (!voices_[static_cast<std::size_t>(c)].chunk) pick = &voices_[static_cast<std::size_t>(c)];
    if (!pick) {
      pick = &voices_[1];
      for (int c = 2; c <= kEffectChannels; ++c)
        if (voices_[static_cast<std::size_t>(c)].started < pick->started) pick = &voices_[static_cast<std::size_t>(c)];
    }
    *pick = Voice{chunk, 0, static_cast<int>(std::lround(std::min(volume, 1.0f) * SDL_MIX_MAXVOLUME)), false, false,
                  ++starts_};
  }
  StartOutput();
}

void SdlMixerAudioDevice::PlayMusic(const AudioClip& clip, bool loop) {
  music_ = &clip;
  musicLoop_ = loop;
  musicPaused_ = false;
  if (!Live()) return;
  const Chunk* chunk = ChunkFor(clip);
  musicClipBytes_ = chunk ? chunk->bytes : 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    musicBytes_.store(0);
    voices_[kMusicChannel] = Voice{chunk, 0, SDL_MIX_MAXVOLUME, loop, false, ++starts_};
  }
  if (chunk) StartOutput();
}

void SdlMixerAudioDevice::PauseMusic() {
  if (!music_ || musicPaused_) return;
  musicPaused_ = true;
  if (!Live()) return;
  // The output pauses at the end of the buffer being mixed if nothing else plays.
  std::lock_guard<std::mutex> lock(mutex_);
  voices_[kMusicChannel].paused = true;
}

void SdlMixerAudioDevice::ResumeMusic() {
  if (!music_ || !musicPaused_) return;
  musicPaused_ = false;
  if (!Live()) return;
  bool audible = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    voices_[kMusicChannel].paused = false;
    audible = voices_[kMusicChannel].chunk != nullptr;
  }
  if (audible) StartOutput();
}

void SdlMixerAudioDevice::StopMusic() {
  music_ = nullptr;
  musicPaused_ = false;
  if (!Live()) return;
  std::lock_guard<std::mutex> lock(mutex_);
  voices_[kMusicChannel] = Voice{};
  musicBytes_.store(0);
}

bool SdlMixerAudioDevice::IsMusicPlaying() const {
  if (!music_ || musicPaused_) return false;
  if (!IsSilent() && !musicLoop_) {
    std::lock_guard<std::mutex> lock(mutex_);
    return voices_[kMusicChannel].chunk != nullptr;
  }
  return true;
}

bool SdlMixerAudioDevice::IsOutputPaused() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return phase_ != Phase::Open || outputPaused_;
}

bool SdlMixerAudioDevice::IsOutputOpen() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return phase_ == Phase::Open || phase_ == Phase::Closing || phase_ == Phase::Opening;
}

int SdlMixerAudioDevice::Reopens() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return reopens_;
}

double SdlMixerAudioDevice::MusicPositionSeconds() const {
  if (IsSilent() || !music_ || musicClipBytes_ == 0 || frequency_ <= 0) return 0.0;
  const int frameBytes = channels_ * static_cast<int>(sizeof(std::int16_t));
  if (frameBytes <= 0) return 0.0;
  std::uint64_t bytes = musicBytes_.load(std::memory_order_relaxed);
  bytes = musicLoop_ ? bytes % musicClipBytes_ : std::min(bytes, musicClipBytes_);
  return static_cast<double>(bytes / static_cast<std::uint64_t>(frameBytes)) / frequency_;
}

}  // namespace platform
