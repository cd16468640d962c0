#pragma once
// The hit sensor on the player's vehicle: every new contact with a pedestrian or a traffic car
// uses up one of the mission's hits. A pedestrian is swapped for its knocked-down replacement
// (and so counts once); a traffic car stays and counts again on every new contact. Each hit
// slows the game to half speed for half a second of game time and vibrates the phone.

#include "platform/registry.h"

namespace md {

class HitSensor : public Component {
 public:
  static void Describe(ClassBuilder<HitSensor>& c);

  static constexpr double kSlowMotionScale = 0.5;
  static constexpr double kSlowMotionSeconds = 0.5;

  // Knocked-down replacements for the pedestrians tagged "ItsGirl", "ItsGirl1" and "ItsMan".
  const Template* girl = nullptr;
  const Template* girl1 = nullptr;
  const Template* man = nullptr;

  void OnCollisionEnter(GameObject& other) override;

  // Slow motion on, and its end scheduled.
  void timeScaleget();
  // Slow motion off.
  void PanelCareFull();

 private:
  void KnockDown(const Template* replacement, GameObject& pedestrian);
  void CountHit();
};

}  // namespace md
