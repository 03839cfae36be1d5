/*
 * Plays and stops a particle burst, taken from the same object in Awake unless already set;
 * without one, both calls do nothing.
 */
#include "core/RenderParticlesEffect.h"

#include "platform/ui/Particles.h"

namespace game {

void RenderParticlesEffect::Awake() {
  if (!particles) particles = gameObject()->GetComponent<platform::ParticleBurst>();
}

void RenderParticlesEffect::Play() {
  if (particles) particles->Play();
}

void RenderParticlesEffect::Stop() {
  if (particles) particles->Stop();
}

}  // namespace game
