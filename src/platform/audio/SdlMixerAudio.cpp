#include "platform/audio/SdlMixerAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/Log.h"

namespace platform {

namespace {

constexpr int kMusicChannel = 0;  // reserved: never picked for effects
constexpr int kEffectsTag = 1;
constexpr int kBufferFrames = 1024;  // about 23 ms at 44.1 kHz
int g_openDevices = 0;            // the mixer is process-wide: one open device at a time
// The SDL device the mixer opened (0: not known, never paused). Read on the audio thread.
std::atomic<SDL_AudioDeviceID> g_output{0};

void LogSilent(const std::string& why) { Log::Info("Audio: " + why + "; the game runs silently."); }

// The mixer does not say which SDL device it opened; it is the one open device (no other
// part of the process opens audio). Returns 0 unless exactly one is found.
SDL_AudioDeviceID FindOpenOutput() {
  SDL_AudioDeviceID found = 0;
  for (SDL_AudioDeviceID id = 1; id <= 32; ++id) {
    if (SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_STOPPED) continue;
    if (found != 0) return 0;
    found = id;
  }
  return found;
}

// Pauses the output while no effect and no unpaused music plays, so the audio thread stops
// mixing silence (an idle screen then costs the process almost nothing), and resumes it when
// something plays. Runs on the main thread after each change and on the audio thread when a
// channel finishes (inside the mixer's callback, which holds the device's lock; the lock is
// recursive). A channel that finishes mid-buffer still has the rest of that buffer mixed.
void SettleOutput() {
  const SDL_AudioDeviceID id = g_output.load(std::memory_order_relaxed);
  if (id == 0) return;
  SDL_LockAudioDevice(id);
  const int music = Mix_Playing(kMusicChannel);
  const bool effects = Mix_Playing(-1) - music > 0;
  const bool audible = effects || (music != 0 && Mix_Paused(kMusicChannel) == 0);
  SDL_PauseAudioDevice(id, audible ? 0 : 1);
  SDL_UnlockAudioDevice(id);
}

void SDLCALL ChannelFinished(int /*channel*/) { SettleOutput(); }

}  // namespace

SdlMixerAudioDevice::SdlMixerAudioDevice() {
  if (g_openDevices > 0) {
    LogSilent("another audio device is already open");
    return;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    LogSilent(std::string("no audio device could be opened (") + SDL_GetError() + ")");
    return;
  }
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, kBufferFrames) != 0) {
    LogSilent(std::string("no audio device could be opened (") + Mix_GetError() + ")");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  Mix_QuerySpec(&frequency_, &format_, &channels_);
  Mix_AllocateChannels(kEffectChannels + 1);
  Mix_ReserveChannels(1);  // channel 0 is the music voice
  Mix_GroupChannels(1, kEffectChannels, kEffectsTag);
  open_ = true;
  ++g_openDevices;
  g_output.store(FindOpenOutput());
  Mix_ChannelFinished(&ChannelFinished);
  SettleOutput();  // nothing plays yet
}

SdlMixerAudioDevice::~SdlMixerAudioDevice() {
  if (!open_) return;
  Mix_ChannelFinished(nullptr);
  g_output.store(0);
  Mix_HaltChannel(-1);
  for (AudioClipCache* slot : cached_) {
    Mix_FreeChunk(static_cast<Mix_Chunk*>(slot->HandleFor(this)));
    slot->Forget();
  }
  cached_.clear();
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  --g_openDevices;
}

Mix_Chunk* SdlMixerAudioDevice::ChunkFor(const AudioClip& clip) {
  if (void* h = clip.backend.HandleFor(this)) return static_cast<Mix_Chunk*>(h);
  if (clip.samples.empty() || clip.channels <= 0 || clip.sampleRate <= 0) return nullptr;
  const int bytes = static_cast<int>(clip.samples.size() * sizeof(std::int16_t));
  auto* chunk = static_cast<Mix_Chunk*>(SDL_calloc(1, sizeof(Mix_Chunk)));
  if (!chunk) return nullptr;
  if (clip.sampleRate == frequency_ && clip.channels == channels_ && format_ == AUDIO_S16SYS) {
    // The mixer reads the clip's own samples; the clip outlives the chunk (AudioClip.h).
    chunk->abuf = reinterpret_cast<Uint8*>(const_cast<std::int16_t*>(clip.samples.data()));
    chunk->alen = static_cast<Uint32>(bytes);
    chunk->allocated = 0;
  } else {
    SDL_AudioStream* s = SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(clip.channels), clip.sampleRate,
                                            format_, static_cast<Uint8>(channels_), frequency_);
    int avail = 0;
    Uint8* out = nullptr;
    if (s && SDL_AudioStreamPut(s, clip.samples.data(), bytes) == 0 && SDL_AudioStreamFlush(s) == 0) {
      avail = SDL_AudioStreamAvailable(s);
      out = avail > 0 ? static_cast<Uint8*>(SDL_malloc(static_cast<size_t>(avail))) : nullptr;
      if (out) avail = SDL_AudioStreamGet(s, out, avail);
    }
    if (s) SDL_FreeAudioStream(s);
    if (!out || avail <= 0) {
      Log::Error("Audio: cannot convert clip " + clip.name + " to the device format");
      SDL_free(out);
      SDL_free(chunk);
      return nullptr;
    }
    chunk->abuf = out;
    chunk->alen = static_cast<Uint32>(avail);
    chunk->allocated = 1;  // Mix_FreeChunk frees abuf
  }
  chunk->volume = MIX_MAX_VOLUME;
  clip.backend.Store(this, chunk);
  cached_.push_back(&clip.backend);
  return chunk;
}

void SdlMixerAudioDevice::ReleaseCached(AudioClipCache& slot) noexcept {
  auto it = std::find(cached_.begin(), cached_.end(), &slot);
  if (it == cached_.end()) return;
  cached_.erase(it);
  if (music_ && &music_->backend == &slot) {
    music_ = nullptr;
    musicPaused_ = false;
  }
  // Halts any channel still playing it before freeing.
  Mix_FreeChunk(static_cast<Mix_Chunk*>(slot.HandleFor(this)));
  SettleOutput();
}

void SdlMixerAudioDevice::PlayOneShot(const AudioClip& clip, float volume) {
  if (!open_ || !(volume > 0.0f)) return;
  Mix_Chunk* chunk = ChunkFor(clip);
  if (!chunk) return;
  int channel = Mix_GroupAvailable(kEffectsTag);
  if (channel < 0) {
    channel = Mix_GroupOldest(kEffectsTag);
    if (channel < 0) return;
    Mix_HaltChannel(channel);
  }
  // The channel is idle, so its volume is set before a single sample of the effect plays.
  Mix_Volume(channel, static_cast<int>(std::lround(std::min(volume, 1.0f) * MIX_MAX_VOLUME)));
  // Played before the output resumes, so a channel finishing meanwhile cannot pause it again.
  if (Mix_PlayChannel(channel, chunk, 0) >= 0) SettleOutput();
}

void SdlMixerAudioDevice::CountMusic(int /*channel*/, void* /*stream*/, int len, void* self) {
  static_cast<SdlMixerAudioDevice*>(self)->musicBytes_.fetch_add(static_cast<std::uint64_t>(len),
                                                                 std::memory_order_relaxed);
}

void SdlMixerAudioDevice::PlayMusic(const AudioClip& clip, bool loop) {
  music_ = &clip;
  musicLoop_ = loop;
  musicPaused_ = false;
  if (!open_) return;
  Mix_HaltChannel(kMusicChannel);
  Mix_UnregisterAllEffects(kMusicChannel);
  musicBytes_.store(0);
  Mix_Chunk* chunk = ChunkFor(clip);
  if (!chunk) return;
  musicClipBytes_ = chunk->alen;
  // Registered while the channel is idle, so the count starts with the first mixed sample.
  Mix_RegisterEffect(kMusicChannel, &SdlMixerAudioDevice::CountMusic, nullptr, this);
  Mix_Volume(kMusicChannel, MIX_MAX_VOLUME);
  if (Mix_PlayChannel(kMusicChannel, chunk, loop ? -1 : 0) < 0) {
    Mix_UnregisterAllEffects(kMusicChannel);
    Log::Error(std::string("Audio: cannot play music: ") + Mix_GetError());
  }
  SettleOutput();
}

void SdlMixerAudioDevice::PauseMusic() {
  if (!music_ || musicPaused_) return;
  musicPaused_ = true;
  if (!open_) return;
  Mix_Pause(kMusicChannel);
  SettleOutput();
}

void SdlMixerAudioDevice::ResumeMusic() {
  if (!music_ || !musicPaused_) return;
  musicPaused_ = false;
  if (!open_) return;
  Mix_Resume(kMusicChannel);
  SettleOutput();
}

void SdlMixerAudioDevice::StopMusic() {
  music_ = nullptr;
  musicPaused_ = false;
  if (!open_) return;
  Mix_HaltChannel(kMusicChannel);
  Mix_UnregisterAllEffects(kMusicChannel);
  musicBytes_.store(0);
  SettleOutput();
}

bool SdlMixerAudioDevice::IsOutputPaused() const {
  const SDL_AudioDeviceID id = g_output.load(std::memory_order_relaxed);
  return open_ && id != 0 && SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_PAUSED;
}

bool SdlMixerAudioDevice::IsMusicPlaying() const {
  if (!music_ || musicPaused_) return false;
  if (open_ && !musicLoop_) return Mix_Playing(kMusicChannel) != 0;
  return true;
}

double SdlMixerAudioDevice::MusicPositionSeconds() const {
  if (!open_ || !music_ || musicClipBytes_ == 0 || frequency_ <= 0) return 0.0;
  const int frameBytes = channels_ * static_cast<int>(SDL_AUDIO_BITSIZE(format_) / 8);
  if (frameBytes <= 0) return 0.0;
  std::uint64_t bytes = musicBytes_.load(std::memory_order_relaxed);
  bytes = musicLoop_ ? bytes % musicClipBytes_ : std::min(bytes, musicClipBytes_);
  return static_cast<double>(bytes / static_cast<std::uint64_t>(frameBytes)) / frequency_;
}

}  // namespace platform
