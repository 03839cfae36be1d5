/*
 * Simulates and draws a burst of particles held in one pool of slots. Play restarts the whole
 * pool, while Emit fills slots that are free; both start a particle through Launch. Update then
 * ages and moves the live ones, and Populate turns them into quads without changing them. `live_`
 * counts the living, so that an idle burst costs nothing per frame.
 */
#include "platform/ui/Particles.h"

#include <cmath>

#include "platform/Random.h"
#include "platform/Scene.h"
#include "platform/Services.h"

namespace platform {

void ParticleBurst::OnEnable() {
  if (playOnEnable) Play();
}

// Starts one particle at `at` (local): direction, speed, lifetime, size and spin drawn in this
// order from `rng`, so a seeded burst always looks the same.
void ParticleBurst::Launch(P& p, Vec2 at, Random& rng) const {
  const float a = (angleMin + (angleMax - angleMin) * rng.Value()) * 3.14159265f / 180.f;
  const float sp = speedMin + (speedMax - speedMin) * rng.Value();
  p.pos = at;
  p.vel = {std::cos(a) * sp, std::sin(a) * sp};
  p.age = 0;
  // Between 60 and 100 percent of `lifetime`: with 1 second, a particle lives 0.6 to 1 second.
  p.life = lifetime * (0.6f + 0.4f * rng.Value());
  p.size = sizeMin + (sizeMax - sizeMin) * rng.Value();
  p.rot = 360 * rng.Value();
  p.spin = spin * (rng.Value() < 0.5f ? -1.f : 1.f) * (0.5f + rng.Value());
}

void ParticleBurst::Play() {
  // The pool only grows here; with a smaller `count`, the loop below switches the surplus slots
  // off.
  if (static_cast<int>(pool_.size()) < count) pool_.resize(static_cast<size_t>(count));
  Random& rng = *GetScene().GetServices().random;
  live_ = 0;
  for (int i = 0; i < static_cast<int>(pool_.size()); ++i) {
    P& p = pool_[static_cast<size_t>(i)];
    p.alive = i < count;
    if (!p.alive) continue;
    Launch(p, {0, 0}, rng);
    p.color = palette.empty() ? Color::White() : palette[static_cast<size_t>(rng.Range(static_cast<int>(palette.size())))];
    ++live_;
  }
  GetScene().MarkDirty();
}

void ParticleBurst::Reserve(int capacity) {
  if (static_cast<int>(pool_.size()) < capacity) pool_.resize(static_cast<size_t>(capacity));
}

void ParticleBurst::Emit(Vec2 worldPos, int n, Color colour) {
  Random& rng = *GetScene().GetServices().random;
  const Vec2 at = gameObject()->WorldToLocal().Apply(worldPos);
  // Takes free slots only and never resizes, so a pool that neither Play nor Reserve has sized
  // emits nothing.
  for (P& p : pool_) {
    if (n <= 0) break;
    if (p.alive) continue;
    p.alive = true;
    Launch(p, at, rng);
    p.color = colour;
    ++live_;
    --n;
  }
  GetScene().MarkDirty();
}

void ParticleBurst::Stop() {
  for (P& p : pool_) p.alive = false;
  live_ = 0;
  GetScene().MarkDirty();
}

void ParticleBurst::Update() {
  if (live_ == 0) return;
  float dt = GetScene().GetClock().DeltaTime();
  // Counted afresh from the survivors, which lets the early return above stop the work once the
  // last one dies.
  live_ = 0;
  for (P& p : pool_) {
    if (!p.alive) continue;
    p.age += dt;
    if (p.age >= p.life) {
      p.alive = false;
      continue;
    }
    p.vel.y += gravity * dt;
    p.pos += p.vel * dt;
    p.rot += p.spin * dt;
    ++live_;
  }
  GetScene().MarkDirty();
}

void ParticleBurst::Populate(DrawContext& ctx) {
  if (live_ == 0) return;
  GameObject* o = gameObject();
  Affine m = o->LocalToWorld();
  for (const P& p : pool_) {
    if (!p.alive) continue;
    float t = p.age / p.life;
    Color c = p.color * color;
    // Full opacity until 70 percent of the life, then a linear fade: at t = 0.85 the factor is
    // 0.15 / 0.3 = 0.5.
    c.a *= ctx.alpha * (t < 0.7f ? 1.f : (1 - t) / 0.3f);
    if (c.a <= 0.001f) continue;
    // Grows to full size over the first tenth of the life: size 20 at t = 0.05 gives a half side
    // of 5.
    float half = p.size * 0.5f * (t < 0.1f ? t / 0.1f : 1.f);
    Affine pm = m * Affine::TRS(p.pos, p.rot, {1, 1});
    Vec2 q[4] = {pm.Apply({-half, -half}), pm.Apply({-half, half}), pm.Apply({half, half}), pm.Apply({half, -half})};
    float px = p.size * m.Scale().x;
    ctx.list->AddQuad(ctx.sortKey, sprite, px, q, {0, 0, 1, 1}, c);
  }
}

}  // namespace platform
