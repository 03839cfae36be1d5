// A seamless music loop rendered in blocks of a few thousand frames, so that making it never
// holds the loop in float (a 25 s stereo loop is 9 MB per float buffer; here the largest work
// buffer is 512 KB).
//
// The loop is written as parts on two buses: bus 0 is taken as it is, bus 1 gets a
// ping-pong echo; bus 1 is then mixed into bus 0 and the sum mastered (high-pass at 20 Hz,
// peak normalised with drive, soft limit) and converted to 16 bits. The samples are exactly
// those of adding the same voices, in the same order, to two circular MixBuffers, echoing the
// second, mixing it into the first, then Master and ToClip: every voice carries its state
// from block to block, and the steps that need the whole loop run as passes over it:
//   1. bus 1 alone, feeding the echo the frames it hears before the loop's start (and keeping
//      bus 1's second half, in the clip's own memory; that half is made on a second thread
//      where one can be started);
//   2. the mastered signal before its gain, for the loop's peak (its second half kept, again
//      in the clip's memory); the high-pass starts from rest and its state at the loop's start
//      is known at the end, from the loop's last two seconds: the first second and a half is
//      run again with it and the two filters must have come to the same state by then (a
//      20 Hz one-pole forgets its start in a few hundred samples; a full extra pass is made if
//      they have not);
//   3. the first half again, now with the gain known, straight into the clip.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/Synth.h"

namespace platform::synth {

class LoopScore {
 public:
  static constexpr int kBuses = 2;
  // A loop `frames` long.
  explicit LoopScore(std::size_t frames);

  std::size_t Frames() const { return frames_; }
  // A voice on `bus`, as MixBuffer::AddVoice adds it to a circular buffer.
  void AddVoice(int bus, const Voice& v);
  // Voices added one after another, as AddVoice on each (voices that start together are
  // rendered side by side).
  void AddVoices(int bus, const std::vector<Voice>& voices);
  // Voices summed on their own, as into a one-shot MixBuffer `groupFrames` long, and that sum
  // mixed in at loop frame `at`, as MixBuffer::Mix does: how a chord rendered once and used in
  // several bars is written.
  void AddGroup(int bus, const std::vector<Voice>& voices, std::size_t groupFrames, std::size_t at);
  // The echo on bus 1, as MixBuffer::Echo.
  void SetEcho(float delaySeconds, float feedback, float wet);

  // The mastered loop as a clip (as MixBuffer::Master(peakDb, driveDb) then ToClip). `stop`,
  // when set, ends the work between blocks with an empty clip.
  AudioClip Render(std::string name, float peakDb, float driveDb = 1.5f,
                   const std::atomic<bool>* stop = nullptr) const;

  // Frames per block, and the largest work buffer Render holds (bytes), for tests and the
  // benchmark.
  static constexpr std::size_t kBlockFrames = 4096;
  std::size_t LargestWorkBuffer() const;

 private:
  struct Member {
    Voice voice;
    std::size_t offset;  // frame of the part where the voice starts
    long frames;         // frames it sounds for inside the part
  };
  struct Part {
    int bus;
    std::size_t start;   // loop frame of the part's frame 0
    std::size_t frames;  // frames the part covers (a group: its buffer's length)
    bool group;
    std::size_t first, count;  // members_[first, first + count)
  };
  struct State;
  State Start() const;
  void RenderBlock(State& st, unsigned buses, std::size_t at, std::size_t n, float* const* out,
                   float* scratch) const;

  std::size_t frames_;
  std::vector<Part> parts_;
  std::vector<Member> members_;
  std::size_t echoDelay_ = 0;
  float echoFeedback_ = 0, echoWet_ = 0;
};

}  // namespace platform::synth
