/*
 * Spawns, moves and ages particles on the CPU and works out the size, colour and blend mode they
 * are drawn with. OnUpdate hands the frame time to Simulate, which turns the emission rate into
 * whole Spawn calls, then moves the live particles and erases the expired ones. Play and Stop act
 * on emission alone, so Simulate keeps moving what is left. ParticleSize and ParticleColor change
 * no state: they derive the look from age, lifetime and seed.
 */
#include "platform/render/particle_system.h"

#include "platform/render/live_list.h"
#include "platform/runtime.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace md {

void ParticleSystem::Describe(ClassBuilder<ParticleSystem>& c) {
  c.Field("preset", &ParticleSystem::preset);
  c.Field("playOnAwake", &ParticleSystem::playOnAwake);
  c.Field("looping", &ParticleSystem::looping);
  c.Field("duration", &ParticleSystem::duration);
  c.Field("emissionRate", &ParticleSystem::emissionRate);
  c.Field("maxParticles", &ParticleSystem::maxParticles);
  c.Field("startLifetime", &ParticleSystem::startLifetime);
  c.Field("startSpeed", &ParticleSystem::startSpeed);
  c.Field("startSize", &ParticleSystem::startSize);
  c.Field("spread", &ParticleSystem::spread);
  c.Field("gravityModifier", &ParticleSystem::gravityModifier);
  c.Op("Play", &ParticleSystem::Play);
  c.Op("Stop", &ParticleSystem::Stop);
  c.Op("Clear", &ParticleSystem::Clear);
  c.Op("Emit", &ParticleSystem::Emit);
}
MD_COMPONENT(ParticleSystem);

// Mixing in the object's id gives systems different random sequences, so neighbours do not emit in
// step.
void ParticleSystem::OnCreate() { rng_ ^= static_cast<uint32_t>(game_object().id() * 2654435761u); }

void ParticleSystem::OnEnable() {
  LiveList<ParticleSystem>::Add(this);
  if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
  LiveList<ParticleSystem>::Remove(this);
  playing_ = false;
  particles_.clear();
}

ParticleSystem::~ParticleSystem() { LiveList<ParticleSystem>::Remove(this); }

void ParticleSystem::Play() {
  // Restarts the emission clock but keeps live particles; calling it mid-run gives a non-looping
  // system its full duration again.
  playing_ = true;
  time_ = 0.0f;
}

void ParticleSystem::Stop() { playing_ = false; }
void ParticleSystem::Clear() { particles_.clear(); }

bool ParticleSystem::IsEmitting() const { return playing_ && (looping || time_ < duration); }

void ParticleSystem::Emit(int count) {
  for (int k = 0; k < count; ++k) Spawn();
}

// A xorshift step; the low 24 bits over 2^24 fit a float exactly, so the result is at least 0 and
// stays below 1.
float ParticleSystem::Random() {
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  return static_cast<float>(rng_ & 0xffffff) / static_cast<float>(0x1000000);
}

void ParticleSystem::Spawn() {
  // At the cap new particles are dropped rather than replacing old ones; a negative cap counts as
  // 0.
  if (static_cast<int>(particles_.size()) >= std::max(0, maxParticles)) return;
  const GameObject& o = game_object();
  // A direction inside the cone around forward.
  const float cone = glm::radians(std::clamp(spread, 0.0f, 180.0f));
  // Drawing the cosine evenly, not the angle, spreads directions evenly over the cone instead of
  // crowding its axis. With spread 60 the cosine runs from 1 down to 0.5; a draw of 0.5 gives
  // 0.75, about 41 degrees off axis.
  const float cos_t = 1.0f - Random() * (1.0f - std::cos(cone));
  const float sin_t = std::sqrt(std::max(0.0f, 1.0f - cos_t * cos_t));
  const float phi = Random() * glm::two_pi<float>();
  const Vec3 local(sin_t * std::cos(phi), sin_t * std::sin(phi), cos_t);
  Particle p;
  p.position = o.Position();
  p.velocity = o.Rotation() * local * (startSpeed * (0.8f + 0.4f * Random()));
  // The floor keeps lifetime above zero, because ParticleSize and ParticleColor divide by it. A
  // startLifetime of 1.2 gives 0.9 to 1.5 seconds.
  p.lifetime = std::max(0.05f, startLifetime * (0.75f + 0.5f * Random()));
  p.size = startSize * (0.7f + 0.6f * Random());
  p.seed = Random();
  particles_.push_back(p);
}

void ParticleSystem::OnUpdate() { Simulate(static_cast<float>(Time::Delta())); }

void ParticleSystem::Simulate(float dt) {
  if (dt <= 0.0f) return;
  time_ += dt;
  if (IsEmitting()) {
    // The fraction of a particle left over carries to the next step, so low rates still emit at
    // high frame rates. At 40 per second and 1/60 s steps, the first step owes 0.67 and spawns
    // none; the second owes 1.33, spawns one and keeps 0.33.
    emit_debt_ += emissionRate * dt;
    const int n = static_cast<int>(emit_debt_);
    emit_debt_ -= static_cast<float>(n);
    Emit(n);
  } else {
    emit_debt_ = 0.0f;
  }
  Vec3 accel(0.0f, -9.81f * gravityModifier, 0.0f);
  float drag = 0.0f;
  switch (preset) {
    case ParticlePreset::kWater: drag = 0.3f; break;
    case ParticlePreset::kFire: accel = Vec3(0, 2.5f, 0) * gravityModifier; drag = 1.5f; break;
    case ParticlePreset::kSparkles: accel *= 0.15f; drag = 1.0f; break;
    case ParticlePreset::kSmoke: accel = Vec3(0, 1.0f, 0) * gravityModifier; drag = 0.8f; break;
  }
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity += accel * dt;
    // The clamp stops a long step from reversing the motion: drag 1.5 over 1 s would otherwise
    // scale velocity by -0.5.
    p.velocity *= std::max(0.0f, 1.0f - drag * dt);
    p.position += p.velocity * dt;
  }
  particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                  [](const Particle& p) { return p.age >= p.lifetime; }),
                   particles_.end());
}

BlendMode ParticleSystem::Blend() const {
  switch (preset) {
    case ParticlePreset::kFire:
    case ParticlePreset::kSparkles: return BlendMode::kAdditive;
    default: return BlendMode::kAlpha;
  }
}

float ParticleSystem::ParticleSize(const Particle& p) const {
  const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
  switch (preset) {
    case ParticlePreset::kWater: return p.size * (1.0f + 1.5f * t);
    case ParticlePreset::kFire: return p.size * (1.0f - 0.6f * t);
    case ParticlePreset::kSparkles: return p.size * (0.6f + 0.4f * std::sin(p.seed * 40.0f + p.age * 18.0f));
    case ParticlePreset::kSmoke: return p.size * (1.0f + 3.0f * t);
  }
  return p.size;
}

Color ParticleSystem::ParticleColor(const Particle& p) const {
  const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
  // Ramps from 0 to 1 over the first eighth of the life, so particles do not pop in.
  const float fade_in = std::min(1.0f, t * 8.0f);
  switch (preset) {
    case ParticlePreset::kWater: {
      const Color c = glm::mix(Color(0.80f, 0.90f, 1.0f, 0.85f), Color(0.65f, 0.80f, 0.95f, 0.0f), t);
      return Color(Vec3(c), c.a * fade_in);
    }
    case ParticlePreset::kFire: {
      // white-yellow core to orange to dark red, fading out
      Vec3 c = t < 0.3f ? glm::mix(Vec3(1.0f, 0.95f, 0.6f), Vec3(1.0f, 0.55f, 0.1f), t / 0.3f)
                        : glm::mix(Vec3(1.0f, 0.55f, 0.1f), Vec3(0.5f, 0.08f, 0.02f), (t - 0.3f) / 0.7f);
      const float a = (1.0f - t) * fade_in;
      return Color(c * a, a);
    }
    case ParticlePreset::kSparkles: {
      // The seed shifts the phase, so sparkles of equal age twinkle out of step.
      const float twinkle = 0.5f + 0.5f * std::sin(p.seed * 25.0f + p.age * 30.0f);
      const Vec3 c = glm::mix(Vec3(1.0f, 0.9f, 0.4f), Vec3(1.0f, 1.0f, 1.0f), p.seed);
      const float a = (1.0f - t) * twinkle * fade_in;
      return Color(c * a, a);
    }
    case ParticlePreset::kSmoke: {
      const float g = 0.35f + 0.2f * p.seed;
      return Color(g, g, g, 0.5f * (1.0f - t) * fade_in);
    }
  }
  return Color(1.0f);
}

}  // namespace md
