// The simulation pinned: level 1 driven by the autopilot with the scenarios' traffic seed must end
// in exactly the same place, the same way, after exactly as many frames as when it was pinned. A
// change to physics, the autopilot, traffic, the levels or the frame order shows here first.
//
// When a change is meant to alter the simulation, re-pin: run
//   build/debug/tests/md_tests --gtest_filter='Determinism.*'
// take the hash and frame count from the failure message, write them into kPinned below, and say
// in the commit what moved and why.

#include "platform/physics.h"
#include "tests/mission/driving_game_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace md {
namespace {

using testing::DrivingGame;

struct Pin {
  uint64_t hash;
  int frames;
};
constexpr Pin kPinned{0xcab0668ea12ed182ull, 3241};

// FNV-1a over the exact bits.
class Hash {
 public:
  void Add(const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) value_ = (value_ ^ p[i]) * 0x100000001b3ull;
  }
  void Add(float f) { Add(&f, sizeof f); }
  void Add(const std::string& s) { Add(s.data(), s.size() + 1); }
  uint64_t value() const { return value_; }

 private:
  uint64_t value_ = 0xcbf29ce484222325ull;
};

// Where every body of the scene is: the vehicle, traffic, pedestrians, loose cargo.
uint64_t BodiesHash(const Runtime& rt) {
  Hash h;
  rt.ForEachObject([&](GameObject& o) {
    if (!o.ActiveInHierarchy() || !o.GetComponent<Rigidbody>()) return;
    h.Add(o.Path());
    const Vec3 p = o.Position();
    const Quat q = o.Rotation();
    for (float f : {p.x, p.y, p.z, q.w, q.x, q.y, q.z}) h.Add(f);
  });
  return h.value();
}

struct AutopilotOn {
  AutopilotOn() { VehicleController::SetAutopilot(true); }
  ~AutopilotOn() { VehicleController::SetAutopilot(false); }
};

TEST(Determinism, LevelOneByAutopilotEndsAsPinned) {
  DrivingGame g(1, 1);
  ASSERT_TRUE(g.started());
  AutopilotOn autopilot;
  uint64_t last = 0;
  int frames = 0;
  // The bodies as they stood in the mission's last frame, before the results replace it.
  while (g.rt().ActiveSceneName() == "Game Play" && frames < 200 * 60) {
    last = BodiesHash(g.rt());
    g.Frames(1);
    ++frames;
  }
  ASSERT_EQ(g.rt().ActiveSceneName(), "Game Over");
  Hash outcome;
  outcome.Add(last);
  outcome.Add(g.prefs().GetString("GameOver"));
  for (const char* key : {"Stars", "Earning", "Time"}) outcome.Add(std::to_string(g.prefs().GetInt(key)));
  EXPECT_EQ(g.prefs().GetString("GameOver"), "LevelCompleted");
  char got[64];
  std::snprintf(got, sizeof got, "{0x%016llxull, %d}", static_cast<unsigned long long>(outcome.value()), frames);
  EXPECT_TRUE(outcome.value() == kPinned.hash && frames == kPinned.frames)
      << "level 1 ended differently: now " << got << " (see the top of this file to re-pin)";
}

}  // namespace
}  // namespace md
