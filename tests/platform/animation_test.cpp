// Animation controllers authored as layout data: keyframed tracks, normalised time, triggers,
// chained states, events that call operations, and switching off.

#include "platform/animation.h"
#include "tests/mission/driving_fixture.h"

#include <gtest/gtest.h>

namespace md {

// Counts the calls that animator events make, so a test can tell which fired and how often.
// Describe registers Hit and Add as operations, which is what lets a layout call them by text such
// as "AnimEventProbe.Hit"; Add receives the event's "arg".
class AnimEventProbe : public Component {
 public:
  static void Describe(ClassBuilder<AnimEventProbe>& c) {
    c.Op("Hit", &AnimEventProbe::Hit);
    c.Op("Add", &AnimEventProbe::Add);
  }
  void Hit() { ++hits; }
  void Add(int n) { total += n; }
  int hits = 0;
  int total = 0;
};
MD_COMPONENT(AnimEventProbe);

namespace {

// Each key starts with its time in seconds: [2, 0, 0, 20] puts the camera at z = 20 after two
// seconds. The events are deliberately usable out of time order, and the Hit at 2 falls exactly on
// Fly's end, where the state also chains to Done.
constexpr const char* kScene = R"({"objects": [
  {"name": "Probe", "components": [{"type": "AnimEventProbe"}]},
  {"name": "Cut", "components": [{"type": "Animator", "controller": {
     "entry": "Wait",
     "states": [
       {"name": "Wait", "length": 1, "loop": true},
       {"name": "Fly", "length": 2, "next": "Done",
        "tracks": [{"path": "Cam", "position": [[0, 0, 0, 0], [2, 0, 0, 20]],
                    "rotation": [[0, 0, 0, 0], [2, 0, 90, 0]]},
                   {"path": "Cam/Flash", "active": [[0, false], [0.9, true]]}],
        "events": [{"time": 2, "target": "Probe", "call": "AnimEventProbe.Hit"},
                   {"time": 0.5, "target": "Probe", "call": "AnimEventProbe.Add", "arg": 3}]},
       {"name": "Done", "length": 1}],
     "transitions": [{"from": "Wait", "to": "Fly", "trigger": "go"}]}}],
   "children": [{"name": "Cam", "children": [{"name": "Flash"}]}]}
]})";

TEST(AnimatorTest, PlaysTracksFiresEventsAndChainsStates) {
  testing::LayoutScene s;
  ASSERT_TRUE(s.Load(kScene));
  auto* anim = s.Get<Animator>("Cut");
  auto* probe = s.Get<AnimEventProbe>("Probe");
  GameObject* cam = s.Find("Cut/Cam");
  // Without a trigger the looping Wait state must not move on, even after a full length, nor touch
  // the camera.
  s.Seconds(1.0);
  EXPECT_EQ(anim->CurrentState(), "Wait");
  EXPECT_FLOAT_EQ(cam->transform().local_position.z, 0.0f);

  anim->SetTrigger("go");
  s.Frames(1);
  EXPECT_EQ(anim->CurrentState(), "Fly");
  // Halfway through Fly's 2 s the tracks interpolate to z = 10 and a 45 degree turn. The
  // tolerances leave room for a frame of drift, as z moves 10 units a second.
  s.Seconds(1.0);
  EXPECT_NEAR(anim->NormalizedTime(), 0.5f, 0.02f);
  EXPECT_NEAR(cam->transform().local_position.z, 10.0f, 0.3f);
  EXPECT_NEAR(ToEulerDegrees(cam->transform().local_rotation).y, 45.0f, 1.5f);
  EXPECT_TRUE(s.Find("Cut/Cam/Flash")->active_self());
  EXPECT_EQ(probe->total, 3);
  EXPECT_EQ(probe->hits, 0);
  // Runs past Fly's end, so an event on the last instant has to fire before or with the change to
  // Done, and not be dropped by it.
  s.Seconds(1.1);
  EXPECT_EQ(probe->hits, 1);
  EXPECT_EQ(anim->CurrentState(), "Done");
  EXPECT_NEAR(cam->transform().local_position.z, 20.0f, 1e-3f);  // the last key holds
  s.Seconds(3.0);
  EXPECT_GT(anim->NormalizedTime(), 1.0f);  // a played clip keeps counting
  EXPECT_EQ(probe->hits, 1);
}

TEST(AnimatorTest, SwitchedOffItStandsStill) {
  testing::LayoutScene s;
  ASSERT_TRUE(s.Load(kScene));
  auto* anim = s.Get<Animator>("Cut");
  anim->SetTrigger("go");
  s.Seconds(0.5);
  // Stopped about 0.5 s into Fly, when time and camera are both in motion, so an animator that
  // kept running would change both values.
  anim->SetEnabled(false);
  const float t = anim->NormalizedTime();
  const float z = s.Find("Cut/Cam")->transform().local_position.z;
  s.Seconds(1.0);
  EXPECT_FLOAT_EQ(anim->NormalizedTime(), t);
  EXPECT_FLOAT_EQ(s.Find("Cut/Cam")->transform().local_position.z, z);
}

TEST(AnimatorTest, BadControllersFailTheLoad) {
  // In order: no states, a next state that does not exist, a transition to an unknown state, a
  // position key one number short, a zero length, and an event calling an unregistered operation.
  const char* bad[] = {
      R"({"states": []})",
      R"({"states": [{"name": "A", "next": "Nowhere"}]})",
      R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "B", "trigger": "t"}]})",
      R"({"states": [{"name": "A", "tracks": [{"path": "", "position": [[0, 1, 2]]}]}]})",
      R"({"states": [{"name": "A", "length": 0}]})",
      R"({"states": [{"name": "A", "events": [{"time": 1, "target": "X", "call": "AnimEventProbe.Nope"}]}]})",
  };
  for (const char* controller : bad) {
    testing::LayoutScene s;
    // The object is named X so that the last case's event target exists and only its operation is
    // wrong.
    EXPECT_FALSE(s.Load(std::string(R"({"objects": [{"name": "X", "components": [{"type": "Animator", "controller": )") +
                        controller + "}]}]}"))
        << controller;
  }
}

}  // namespace
}  // namespace md
