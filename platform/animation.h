#pragma once
// Animation controllers: a small state machine of keyframed clips, authored as layout data.
//
//   {"type": "Animator", "controller": {
//      "entry": "Idle",
//      "states": [
//        {"name": "Idle", "length": 1, "loop": true},
//        {"name": "Drive", "length": 12, "next": "Idle",
//         "tracks": [{"path": "Camera",                      relative to the Animator's object
//                     "position": [[0, 0, 5, -10], [12, 0, 5, 40]],    [time, x, y, z]
//                     "rotation": [[0, 10, 0, 0]],                      [time, Euler degrees]
//                     "scale": [[0, 1, 1, 1]],
//                     "active": [[0, true], [6, false]]}],              steps, not blends
//         "events": [{"time": 12, "target": "Level/Finish", "call": "finishpoint.Delay"}]}],
//      "transitions": [{"from": "Idle", "to": "Drive", "trigger": "nextanim"},
//                      {"from": "Any", "to": "Idle", "trigger": "stop"}]}}
//
// Positions and rotations blend linearly between keys (rotations along the shorter arc) and hold
// their first and last keys outside them. A state plays its clip once (or for ever with "loop");
// its normalised time is the time in the state over the clip length, and keeps growing past 1
// (so "played once" is "normalised time > 1"). When a non-looping clip has played and the state
// names a "next", the controller moves on to it. A trigger set with SetTrigger waits until a
// transition from the current state (or from "Any") uses it. Events call a component operation
// when the clip's time passes their time (once per play of the clip). Switched off (the component
// disabled), the controller stands still.

#include "platform/registry.h"

#include <string>
#include <vector>

namespace md {

struct AnimKey {
  float time = 0.0f;
  Vec3 value{0.0f};
};

struct AnimTrack {
  std::string path;
  std::vector<AnimKey> position, rotation, scale;
  std::vector<std::pair<float, bool>> active;
};

struct AnimEvent {
  float time = 0.0f;
  OpBinding call;
};

struct AnimState {
  std::string name;
  float length = 1.0f;
  bool loop = false;
  std::string next;
  std::vector<AnimTrack> tracks;
  std::vector<AnimEvent> events;
};

struct AnimTransition {
  std::string from;  // "Any": from every state
  std::string to;
  std::string trigger;
};

struct AnimatorController {
  std::string entry;  // empty: the first state
  std::vector<AnimState> states;
  std::vector<AnimTransition> transitions;

  const AnimState* Find(std::string_view name) const;
};

template <>
struct FieldCodec<AnimatorController> {
  static void Read(AnimatorController& out, const Json& j, FieldContext& ctx);
  static Json Write(const AnimatorController& c);
};

class Animator : public Component {
 public:
  static void Describe(ClassBuilder<Animator>& c);

  AnimatorController controller;
  float speed = 1.0f;

  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  // Starts a state from its beginning (unknown names are logged and ignored).
  void Play(const std::string& state);

  const std::string& CurrentState() const;
  // Time in the current state over its clip length; keeps growing past 1.
  float NormalizedTime() const;
  bool IsInState(std::string_view name) const { return CurrentState() == name; }

  void OnCreate() override;
  void OnUpdate() override;

 private:
  struct Bound {
    GameObject* object = nullptr;
    const AnimTrack* track = nullptr;
  };
  void Enter(const AnimState* state);
  void Apply();
  void FireEvents(float from, float to);

  const AnimState* state_ = nullptr;
  float time_ = 0.0f;
  std::vector<std::string> triggers_;
  std::vector<Bound> bound_;
};

}  // namespace md
