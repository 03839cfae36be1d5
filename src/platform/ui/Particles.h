// A particle burst drawn in the UI: Play() emits a burst from the object's pivot, Stop()
// removes every live particle. Particles live in a fixed pool (no allocation while playing).
#pragma once

#include <vector>

#include "platform/ui/Graphic.h"

namespace platform {

class Random;

class ParticleBurst : public Graphic {
 public:
  ParticleBurst() { raycastTarget = false; }
  Sprite sprite = nullptr;
  int count = 40;
  float lifetime = 1.0f;
  float speedMin = 200, speedMax = 600;  // canvas units per second
  float angleMin = 0, angleMax = 360;    // degrees, 90 = up
  float gravity = -900;                  // canvas units per second squared
  float sizeMin = 12, sizeMax = 28;      // canvas units
  float spin = 360;                      // degrees per second, random sign
  std::vector<Color> palette{Color::White()};
  bool playOnEnable = false;

  void Play();
  void Stop();
  // Makes room for `capacity` particles at once (no allocation while emitting afterwards).
  void Reserve(int capacity);
  // Adds up to `n` particles at a world position, all of `colour` (times the palette's pick
  // when the palette has more than white), into free places of the pool; live particles keep
  // flying. Emits fewer when the pool is full: an effect, never a reason to allocate.
  void Emit(Vec2 worldPos, int n, Color colour);
  bool IsPlaying() const { return live_ > 0; }

  void OnEnable() override;
  void Update() override;
  void Populate(DrawContext& ctx) override;

 private:
  struct P {
    Vec2 pos, vel;
    float age = 0, life = 1, size = 10, rot = 0, spin = 0;
    Color color;
    bool alive = false;
  };
  void Launch(P& p, Vec2 at, Random& rng) const;
  std::vector<P> pool_;
  int live_ = 0;
};

}  // namespace platform
