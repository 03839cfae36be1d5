// Frame time. The engine advances the clock once at the start of every frame from an injected
// source: the real clock in a window, or a virtual one that makes every frame exactly 1/60 s
// (headless runs, tests, automation). The game never changes the time scale.
#pragma once

#include <chrono>
#include <cstdint>

namespace platform {

class TimeSource {
 public:
  virtual ~TimeSource() = default;
  // Seconds of the next frame's duration; called once per frame.
  virtual double NextFrameDelta() = 0;
  virtual bool IsVirtual() const = 0;
  // The loop slept on purpose for `seconds` (nothing was due): that time is part of the next
  // frame's duration instead of being cut off like a stall.
  virtual void AllowGap(double /*seconds*/) {}
};

// Exactly 1/60 s per frame.
class VirtualTimeSource final : public TimeSource {
 public:
  double NextFrameDelta() override { return 1.0 / 60.0; }
  bool IsVirtual() const override { return true; }
};

// Wall clock, with the frame delta capped so a stall (a breakpoint, a suspended window)
// does not fast-forward the game. Time the loop chose to sleep (AllowGap) is not a stall: a
// scheduled call the loop slept for comes due when it wakes.
class RealTimeSource final : public TimeSource {
 public:
  RealTimeSource() : last_(std::chrono::steady_clock::now()) {}
  double NextFrameDelta() override {
    auto now = std::chrono::steady_clock::now();
    double d = std::chrono::duration<double>(now - last_).count();
    last_ = now;
    const double cap = 0.1 + gap_;
    gap_ = 0;
    if (d < 0) d = 0;
    if (d > cap) d = cap;
    return d;
  }
  bool IsVirtual() const override { return false; }
  void AllowGap(double seconds) override { gap_ += seconds > 0 ? seconds : 0; }

 private:
  std::chrono::steady_clock::time_point last_;
  double gap_ = 0;
};

class Clock {
 public:
  // Scaled game time since start, in seconds (the app's time in the foreground).
  double Time() const { return time_; }
  // Real time since start, in seconds (unaffected by the time scale).
  double RealTime() const { return realTime_; }
  // Duration of the current frame in scaled seconds.
  float DeltaTime() const { return static_cast<float>(delta_); }
  float UnscaledDeltaTime() const { return static_cast<float>(realDelta_); }
  // Frames begun so far (the first frame is 1).
  std::uint64_t FrameCount() const { return frame_; }
  float TimeScale() const { return static_cast<float>(scale_); }

  // Starts a frame that lasted `realDelta` seconds of real time. While the app is in the
  // background (`holdGameTime`) game time stands still: nothing the player could not use
  // (a countdown, play time, a timed routine) runs on, and it all goes on from where it was
  // when the app comes back. Real time always runs.
  void BeginFrame(double realDelta, bool holdGameTime = false) {
    ++frame_;
    realDelta_ = realDelta;
    delta_ = holdGameTime ? 0.0 : realDelta * scale_;
    realTime_ += realDelta;
    time_ += delta_;
  }

 private:
  double time_ = 0, realTime_ = 0, delta_ = 0, realDelta_ = 0, scale_ = 1;
  std::uint64_t frame_ = 0;
};

}  // namespace platform
