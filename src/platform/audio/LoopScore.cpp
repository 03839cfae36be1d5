#include "platform/audio/LoopScore.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "platform/SideJob.h"

namespace platform::synth {

namespace {

// The high-pass's first frames are kept so they can be filtered again from the state the
// loop's end leaves (512 KB).
constexpr std::size_t kHeadFrames = 65536;
constexpr float kMasterHighPassHz = 20.0f;
constexpr std::size_t kMaxRun = 8;

// Calls fn(at, n) for blocks of at most `block` frames covering [from, to).
template <typename Fn>
void ForBlocks(std::size_t from, std::size_t to, std::size_t block, Fn&& fn) {
  for (std::size_t at = from; at < to; at += block) fn(at, std::min(block, to - at));
}

}  // namespace

// Every voice twice: where the part starts (head), and where it comes in again at the loop's
// start after wrapping past its end (tail, moved on to that point once).
struct LoopScore::State {
  std::vector<VoiceStream> head, tail;
};

LoopScore::LoopScore(std::size_t frames) : frames_(frames) {}

void LoopScore::AddVoice(int bus, const Voice& v) {
  if (frames_ == 0 || v.gain == 0.0f || bus < 0 || bus >= kBuses) return;
  const VoiceStream probe(v);
  if (probe.Length() <= 0) return;
  const std::size_t length = static_cast<std::size_t>(probe.Length());
  if (length > frames_) throw std::length_error("LoopScore: a voice is longer than the loop");
  parts_.push_back({bus, VoiceStartFrame(v) % frames_, length, false, members_.size(), 1});
  members_.push_back({v, 0, probe.Length()});
}

void LoopScore::AddVoices(int bus, const std::vector<Voice>& voices) {
  const std::size_t first = members_.size();
  std::size_t frames = 0, start = 0;
  for (const Voice& v : voices) {
    if (frames_ == 0 || v.gain == 0.0f || bus < 0 || bus >= kBuses) continue;
    const VoiceStream probe(v);
    if (probe.Length() <= 0) continue;
    const std::size_t at = VoiceStartFrame(v) % frames_;
    // Voices that start elsewhere are parts of their own (order kept: nothing is between).
    if (members_.size() > first && at != start) {
      parts_.push_back({bus, start, frames, false, first, members_.size() - first});
      AddVoices(bus, std::vector<Voice>(voices.begin() + (&v - voices.data()), voices.end()));
      return;
    }
    if (static_cast<std::size_t>(probe.Length()) > frames_)
      throw std::length_error("LoopScore: a voice is longer than the loop");
    start = at;
    frames = std::max(frames, static_cast<std::size_t>(probe.Length()));
    members_.push_back({v, 0, probe.Length()});
  }
  if (members_.size() > first) parts_.push_back({bus, start, frames, false, first, members_.size() - first});
}

void LoopScore::AddGroup(int bus, const std::vector<Voice>& voices, std::size_t groupFrames, std::size_t at) {
  if (frames_ == 0 || groupFrames == 0 || bus < 0 || bus >= kBuses) return;
  if (groupFrames > frames_) throw std::length_error("LoopScore: a group is longer than the loop");
  const std::size_t first = members_.size();
  for (const Voice& v : voices) {
    if (v.gain == 0.0f) continue;
    const VoiceStream probe(v);
    const std::size_t offset = VoiceStartFrame(v);
    if (probe.Length() <= 0 || offset >= groupFrames) continue;
    members_.push_back({v, offset, std::min<long>(probe.Length(), static_cast<long>(groupFrames - offset))});
  }
  parts_.push_back({bus, at % frames_, groupFrames, true, first, members_.size() - first});
}

void LoopScore::SetEcho(float delaySeconds, float feedback, float wet) {
  echoDelay_ = static_cast<std::size_t>(std::lround(std::max(0.0f, delaySeconds) * kSampleRate));
  echoFeedback_ = feedback;
  echoWet_ = wet;
}

std::size_t LoopScore::LargestWorkBuffer() const {
  const std::size_t block = 2 * kBlockFrames * sizeof(float);
  const std::size_t ring = 2 * std::max<std::size_t>(1, echoDelay_) * sizeof(float);
  const std::size_t head = 2 * std::min(kHeadFrames, frames_ - frames_ / 2) * sizeof(float);
  const std::size_t state = members_.size() * sizeof(VoiceStream);
  return std::max({block, ring, head, state});
}

LoopScore::State LoopScore::Start() const {
  State st;
  st.head.reserve(members_.size());
  for (const Member& m : members_) st.head.emplace_back(m.voice);
  st.tail = st.head;
  for (const Part& p : parts_) {
    if (p.start + p.frames <= frames_) continue;
    // The tail begins at this frame of the part.
    const std::size_t wrapAt = frames_ - p.start;
    for (std::size_t k = p.first; k < p.first + p.count; ++k) {
      const Member& m = members_[k];
      if (wrapAt <= m.offset) continue;
      st.tail[k].Render(nullptr, std::min<long>(m.frames, static_cast<long>(wrapAt - m.offset)));
    }
  }
  return st;
}

// Adds every part on the chosen buses to out[bus] for loop frames [at, at + n), n <= kBlockFrames.
void LoopScore::RenderBlock(State& st, unsigned buses, std::size_t at, std::size_t n, float* const* out,
                            float* scratch) const {
  for (const Part& p : parts_) {
    if (!((buses >> p.bus) & 1u)) continue;
    // The part sounds at loop frames [start, start + frames), wrapping once past the end.
    const std::size_t end = p.start + p.frames;
    for (int piece = 0; piece < 2; ++piece) {
      std::size_t lo, hi, partAt;
      if (piece == 0) {
        lo = std::max(at, p.start);
        hi = std::min(at + n, std::min(end, frames_));
        partAt = lo - p.start;
      } else {
        if (end <= frames_) break;
        lo = at;
        hi = std::min(at + n, end - frames_);
        partAt = lo + frames_ - p.start;
      }
      if (lo >= hi) continue;
      const std::size_t count = hi - lo;
      std::vector<VoiceStream>& voices = piece == 0 ? st.head : st.tail;
      float* dst = out[p.bus] + 2 * (lo - at);
      // A group is summed on its own first, then added, as a separate buffer would be.
      float* into = p.group ? scratch : dst;
      if (p.group) std::fill(scratch, scratch + 2 * count, 0.0f);
      // Members in order; runs of them that sound over the same frames go together.
      VoiceStream* run[kMaxRun];
      std::size_t runLength = 0, runFrom = 0, runTo = 0;
      auto flush = [&] {
        if (runLength) VoiceStream::RenderEach(run, runLength, into + 2 * (runFrom - partAt), static_cast<long>(runTo - runFrom));
        runLength = 0;
      };
      for (std::size_t k = p.first; k < p.first + p.count; ++k) {
        const Member& m = members_[k];
        const std::size_t from = std::max(partAt, m.offset);
        const std::size_t to = std::min(partAt + count, m.offset + static_cast<std::size_t>(m.frames));
        if (from >= to) continue;
        // A voice first met past its start (a pass that begins inside the loop) is brought
        // there without output.
        const long want = static_cast<long>(from - m.offset);
        if (voices[k].Position() < want) voices[k].Render(nullptr, want - voices[k].Position());
        if (runLength == kMaxRun || (runLength && (from != runFrom || to != runTo))) flush();
        runFrom = from, runTo = to;
        run[runLength++] = &voices[k];
      }
      flush();
      if (p.group)
        for (std::size_t i = 0; i < 2 * count; ++i) dst[i] += scratch[i];
    }
  }
}

AudioClip LoopScore::Render(std::string name, float peakDb, float driveDb, const std::atomic<bool>* stop) const {
  const std::size_t total = frames_;
  AudioClip clip;
  clip.name = std::move(name);
  clip.sampleRate = kSampleRate;
  clip.channels = 2;
  if (total == 0) return clip;
  auto stopped = [&] { return stop && stop->load(std::memory_order_relaxed); };

  const State start = Start();
  std::vector<float> bus0(2 * kBlockFrames), bus1(2 * kBlockFrames), scratch(2 * kBlockFrames);
  float* const out[kBuses] = {bus0.data(), bus1.data()};

  // The loop's second half [half, total) is kept as float between passes in the clip's own
  // memory, which holds exactly that many float frames; it is converted in place at the end.
  const std::size_t half = total - total / 2;
  clip.samples.assign(2 * total, 0);
  unsigned char* const keep = reinterpret_cast<unsigned char*>(clip.samples.data());
  auto kept = [&](std::size_t frame) { return keep + 2 * sizeof(float) * (frame - half); };

  // Pass 1: bus 1 alone, feeding the echo what it hears before the loop's start (the last
  // `warm` frames, round the loop as often as it takes). The second half's bus 1 is kept; it
  // is made on a second thread where there is one, while this one makes the first half.
  const bool echoOn = echoDelay_ > 0 && echoDelay_ < total && echoFeedback_ > 0.0f;
  EchoLine echo(echoOn ? echoDelay_ : 1, echoFeedback_, echoWet_);
  std::atomic<bool> failed{false};
  auto fail = [&] {
    if (!failed && stopped()) failed = true;
    return failed.load();
  };
  auto keepBus1 = [&] {
    State st = start;
    std::vector<float> own(2 * kBlockFrames), ownScratch(2 * kBlockFrames);
    float* const into[kBuses] = {nullptr, own.data()};
    ForBlocks(half, total, kBlockFrames, [&](std::size_t at, std::size_t n) {
      if (fail()) return;
      std::fill(own.begin(), own.begin() + static_cast<long>(2 * n), 0.0f);
      RenderBlock(st, 2u, at, n, into, ownScratch.data());
      std::memcpy(kept(at), own.data(), 2 * sizeof(float) * n);
    });
  };
  {
    const std::size_t warm = echoOn ? EchoWarmFrames(echoDelay_) : 0;
    const std::size_t firstLap = warm % total ? warm % total : std::min(warm, total);
    const std::size_t warmFrom = total - firstLap;
    {
      SideJob second(keepBus1);
      State st = start;
      if (warmFrom < half) {
        ForBlocks(0, half, kBlockFrames, [&](std::size_t at, std::size_t n) {
          if (fail() || at + n <= warmFrom) return;
          std::fill(bus1.begin(), bus1.begin() + static_cast<long>(2 * n), 0.0f);
          RenderBlock(st, 2u, at, n, out, scratch.data());
          const std::size_t from = std::max(at, warmFrom);
          echo.Warm(bus1.data() + 2 * (from - at), at + n - from);
        });
      }
    }
    if (failed) return {};
    for (std::size_t f = std::max(warmFrom, half); f < total; f += kBlockFrames) {
      const std::size_t n = std::min(kBlockFrames, total - f);
      std::memcpy(bus1.data(), kept(f), 2 * sizeof(float) * n);
      echo.Warm(bus1.data(), n);
    }
    for (std::size_t laps = warm > firstLap ? (warm - firstLap) / total : 0; laps > 0 && !fail(); --laps) {
      State lap = start;
      ForBlocks(0, total, kBlockFrames, [&](std::size_t at, std::size_t n) {
        if (fail()) return;
        std::fill(bus1.begin(), bus1.begin() + static_cast<long>(2 * n), 0.0f);
        RenderBlock(lap, 2u, at, n, out, scratch.data());
        echo.Warm(bus1.data(), n);
      });
    }
  }
  if (failed) return {};

  // The mix before the master's gain at loop frames [at, at + n): both buses, the echo, the
  // sum. With `keptBus1` the second half's bus 1 is the one pass 1 kept.
  auto mixBlock = [&](State& st, EchoLine& line, std::size_t at, std::size_t n, bool keptBus1) {
    std::fill(bus0.begin(), bus0.begin() + static_cast<long>(2 * n), 0.0f);
    if (keptBus1 && at >= half) {
      RenderBlock(st, 1u, at, n, out, scratch.data());
      std::memcpy(bus1.data(), kept(at), 2 * sizeof(float) * n);
    } else {
      std::fill(bus1.begin(), bus1.begin() + static_cast<long>(2 * n), 0.0f);
      RenderBlock(st, 3u, at, n, out, scratch.data());
    }
    if (echoOn) line.Process(bus1.data(), n);
    for (std::size_t i = 0; i < 2 * n; ++i) bus0[i] += bus1[i];
  };

  // Pass 2: the peak, keeping the second half's high-passed mix (over the kept bus 1). The
  // high-pass starts from rest; its true state at the loop's start (after the loop's last two
  // seconds) is known only at the end. (Without `fromRest`, the pass that is made when the
  // two states do not meet: from the true state, bus 1 rendered again.)
  const std::size_t hpWarm = std::min(total, static_cast<std::size_t>(2 * kSampleRate));
  const std::size_t headFrames = std::min(kHeadFrames, half);
  std::vector<float> head(2 * headFrames);
  OnePoleHighPass rest;
  rest.SetCutoff(kMasterHighPassHz);
  OnePoleHighPass trueL = rest, trueR = rest;  // run over the last two seconds
  float peak = 0.0f;
  auto peakPass = [&](OnePoleHighPass l, OnePoleHighPass r, bool fromRest) {
    State st = start;
    EchoLine line = echo;
    float tailPeak = 0.0f;
    auto block = [&](std::size_t at, std::size_t n) {
      if (fail()) return;
      mixBlock(st, line, at, n, fromRest);
      const float* x = bus0.data();
      if (fromRest && at < headFrames)
        std::copy(x, x + 2 * (std::min(at + n, headFrames) - at), head.begin() + static_cast<long>(2 * at));
      if (fromRest && at + n > total - hpWarm) {
        for (std::size_t f = std::max(at, total - hpWarm); f < at + n; ++f) {
          trueL.Process(x[2 * (f - at)]);
          trueR.Process(x[2 * (f - at) + 1]);
        }
      }
      float* y = bus0.data();
      for (std::size_t f = 0; f < n; ++f) {
        y[2 * f] = l.Process(y[2 * f]);
        y[2 * f + 1] = r.Process(y[2 * f + 1]);
      }
      // The peak of the frames this pass has right (from rest: those past the head).
      const std::size_t from = fromRest && at < headFrames ? std::min(n, headFrames - at) : 0;
      float m = tailPeak;
      for (std::size_t i = 2 * from; i < 2 * n; ++i) m = std::max(m, std::abs(y[i]));
      tailPeak = m;
      if (at >= half) std::memcpy(kept(at), bus0.data(), 2 * sizeof(float) * n);
    };
    // Blocks end at `half`, so a block is wholly in one half.
    ForBlocks(0, half, kBlockFrames, block);
    ForBlocks(half, total, kBlockFrames, block);
    return failed ? -1.0f : tailPeak;
  };
  peak = peakPass(rest, rest, true);
  if (peak < 0.0f) return {};
  {
    // The first frames again from the true state; from where both filters agree bit for bit
    // the rest of the pass was exact.
    OnePoleHighPass l = trueL, r = trueR, restL = rest, restR = rest;
    for (std::size_t f = 0; f < headFrames; ++f) {
      peak = std::max({peak, std::abs(l.Process(head[2 * f])), std::abs(r.Process(head[2 * f + 1]))});
      restL.Process(head[2 * f]);
      restR.Process(head[2 * f + 1]);
    }
    if (!l.SameState(restL) || !r.SameState(restR)) {
      peak = peakPass(trueL, trueR, false);
      if (peak < 0.0f) return {};
    }
  }
  head = {};

  // The master's gain and limiter, as MixBuffer::Master then ToClip.
  const bool scale = peak > 0.0f;
  const float gain = scale ? DbToGain(peakDb + driveDb) / peak : 1.0f;
  const float ceiling = DbToGain(peakDb);
  auto finish = [&](float y) { return ToPcm16(SoftLimitSample(scale ? y * gain : y, ceiling)); };

  // The kept second half, last frame first: each frame's two 16-bit samples land at or
  // after the end of the floats still to be read.
  for (std::size_t f = total; f-- > half;) {
    float y[2];
    std::memcpy(y, kept(f), sizeof y);
    const std::int16_t s[2] = {finish(y[0]), finish(y[1])};
    std::memcpy(keep + 2 * sizeof(std::int16_t) * f, s, sizeof s);
  }

  // Pass 3: the first half again, straight into the clip.
  {
    State st = start;
    EchoLine line = echo;
    OnePoleHighPass l = trueL, r = trueR;
    ForBlocks(0, half, kBlockFrames, [&](std::size_t at, std::size_t n) {
      if (fail()) return;
      mixBlock(st, line, at, n, false);
      for (std::size_t f = 0; f < n; ++f) {
        const std::int16_t s[2] = {finish(l.Process(bus0[2 * f])), finish(r.Process(bus0[2 * f + 1]))};
        std::memcpy(keep + 2 * sizeof(std::int16_t) * (at + f), s, sizeof s);
      }
    });
    if (failed) return {};
  }
  return clip;
}

}  // namespace platform::synth
