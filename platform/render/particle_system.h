#pragma once
// Simple particles drawn as camera-facing billboards: water spray, fire and sparkles.
//
// The preset picks the look (colours over life, gravity, blending, growth); rate, lifetime,
// speed, size and spread come from the fields. Particles live in world space, so a moving
// emitter leaves a trail. Simulation runs on scaled time in the per-frame hook.

#include "platform/object.h"
#include "platform/registry.h"
#include "platform/render/material.h"

#include <cstdint>
#include <vector>

namespace md {

enum class ParticlePreset { kWater, kFire, kSparkles, kSmoke };
template <>
struct EnumNames<ParticlePreset> {
  static constexpr std::string_view kNames[] = {"Water", "Fire", "Sparkles", "Smoke"};
};

struct Particle {
  Vec3 position{0.0f};
  Vec3 velocity{0.0f};
  float age = 0.0f;
  float lifetime = 1.0f;
  float size = 1.0f;
  float seed = 0.0f;  // 0..1, varies twinkle and colour per particle
};

class ParticleSystem : public Component {
 public:
  static void Describe(ClassBuilder<ParticleSystem>& c);

  ParticlePreset preset = ParticlePreset::kWater;
  bool playOnAwake = true;
  bool looping = true;
  float duration = 5.0f;       // seconds of emission when not looping
  float emissionRate = 40.0f;  // particles per second
  int maxParticles = 400;
  float startLifetime = 1.2f;
  float startSpeed = 6.0f;
  float startSize = 0.35f;
  float spread = 12.0f;        // cone half-angle around the forward axis, degrees
  float gravityModifier = 1.0f;

  void Play();
  void Stop();   // stops emitting; live particles finish their lives
  void Clear();  // removes every particle at once
  void Emit(int count);
  bool IsPlaying() const { return playing_; }
  bool IsEmitting() const;

  const std::vector<Particle>& particles() const { return particles_; }
  // Colour of a particle at its age (premultiplied for additive presets).
  Color ParticleColor(const Particle& p) const;
  float ParticleSize(const Particle& p) const;
  BlendMode Blend() const;

  // Advances by `dt` seconds (the per-frame hook calls it with the scaled delta).
  void Simulate(float dt);

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnUpdate() override;
  ~ParticleSystem() override;

 private:
  float Random();
  void Spawn();

  std::vector<Particle> particles_;
  bool playing_ = false;
  float emit_debt_ = 0.0f;
  float time_ = 0.0f;
  uint32_t rng_ = 0x9e3779b9u;
};

}  // namespace md
