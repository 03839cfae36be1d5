// A clip of sound: interleaved signed 16-bit PCM. The game's clips are synthesised in code
// (see Synth.h), so a clip is plain data that any audio device can play.
//
// A device that has to convert a clip into its own form (the SDL mixer's chunk) keeps the
// converted form in the clip's `backend` slot, so conversion happens once per clip and never
// per play. The slot and the device point at each other and whichever goes first releases the
// link: a dying clip makes the device free its chunk, a dying device frees every chunk it
// made and empties the slots. Copies and moves of a clip start with an empty slot (and a
// moved-from clip's slot is released).
// Invariant: `samples` do not change after the clip was first played (call
// backend.Release() first if they must).
#pragma once

#include <cstdint>
#include <future>
#include <string>
#include <vector>

namespace platform {

class AudioClipCache;

// Implemented by a device that stores converted clips in AudioClipCache slots.
class AudioClipCacheOwner {
 public:
  // The slot's clip is going away (or being changed): free what was made for it.
  virtual void ReleaseCached(AudioClipCache& slot) noexcept = 0;

 protected:
  ~AudioClipCacheOwner() = default;
};

// One device's converted form of a clip. Main thread only.
class AudioClipCache {
 public:
  AudioClipCache() = default;
  AudioClipCache(const AudioClipCache&) {}
  // A moved-from clip loses its samples, so what was made from them goes too.
  AudioClipCache(AudioClipCache&& other) noexcept { other.Release(); }
  AudioClipCache& operator=(const AudioClipCache&) {
    Release();
    return *this;
  }
  AudioClipCache& operator=(AudioClipCache&& other) noexcept {
    Release();
    other.Release();
    return *this;
  }
  ~AudioClipCache() { Release(); }

  void Release() noexcept {
    if (owner_) owner_->ReleaseCached(*this);
    owner_ = nullptr;
    handle_ = nullptr;
  }
  // The handle `owner` stored here, or nullptr when another device (or none) holds the slot.
  void* HandleFor(const AudioClipCacheOwner* owner) const { return owner_ == owner ? handle_ : nullptr; }
  const AudioClipCacheOwner* Owner() const { return owner_; }
  // Stores a handle; a different previous owner is told to release its own first.
  void Store(AudioClipCacheOwner* owner, void* handle) {
    if (owner_ && owner_ != owner) Release();
    owner_ = owner;
    handle_ = handle;
  }
  // Called by the owner when it has freed the handle itself (device shutdown).
  void Forget() {
    owner_ = nullptr;
    handle_ = nullptr;
  }

 private:
  AudioClipCacheOwner* owner_ = nullptr;
  void* handle_ = nullptr;
};

struct AudioClip {
  std::string name;
  int sampleRate = 44100;
  int channels = 2;
  std::vector<std::int16_t> samples;  // interleaved: L R L R ...
  // Set for a clip that is being made in the background (its samples are written by another
  // thread until this is ready); playing waits for it. Invalid for a clip that is complete.
  std::shared_future<void> ready;
  // Declared last so that it is destroyed first, before the samples a device may point at.
  mutable AudioClipCache backend;

  // Waits until the samples are complete (at once for a clip made in place).
  void WaitReady() const {
    if (ready.valid()) ready.wait();
  }

  std::size_t Frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
  float Seconds() const {
    return sampleRate > 0 ? static_cast<float>(static_cast<double>(Frames()) / sampleRate) : 0.0f;
  }
};

}  // namespace platform
