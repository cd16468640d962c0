#pragma once
// A traffic car: drives along its lane at the lane's speed, slows for whatever is ahead of it
// (the player's vehicle, another car, a pedestrian) and waits until the way is clear. It is
// moved by code (a kinematic body), so it pushes what it meets rather than being pushed.

#include "platform/registry.h"

#include <optional>

namespace md {

class TrafficLane;

class TrafficCar : public Component {
 public:
  static void Describe(ClassBuilder<TrafficCar>& c);

  TrafficLane* lane = nullptr;
  float distance = 0.0f;     // metres along the lane
  float speed = 0.0f;        // m/s now
  float lookAhead = 14.0f;   // metres it watches ahead
  float halfLength = 2.2f;   // from the car's centre to its nose

  void OnFixedUpdate() override;
  // Puts the car on its lane at `distance`.
  void Place();
  // Metres of lane from this car's nose to the player's vehicle when the vehicle stands on or
  // beside the lane within `lookAhead` (round bends too); nullopt when the way is clear of it.
  std::optional<float> PlayerAhead() const;

 private:
  mutable float half_width_ = -1.0f;  // measured from the car's colliders on first use
};

}  // namespace md
