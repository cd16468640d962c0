// The physics world through its components: bodies, static geometry, triggers, new-contact
// events, the kinematic switch and colliders switched off.

#include "platform/physics.h"
#include "platform/runtime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace md {
namespace {

// Writes what its object experiences into a journal shared by the whole test, one line per event,
// such as "Crate collision Ground". The owner comes first, so a contact between two logged objects
// can leave two lines, one from each side. Without a journal it stays silent.
struct EventLog : Component {
  std::vector<std::string>* out = nullptr;
  void OnTriggerEnter(GameObject& other) override { Note("trigger", other); }
  void OnCollisionEnter(GameObject& other) override { Note("collision", other); }
  void OnUpdate() override {
    if (out) out->push_back(game_object().name() + " update");
  }
  void Note(const char* what, GameObject& other) {
    if (out) out->push_back(game_object().name() + " " + what + " " + other.name());
  }
};

class PhysicsTest : public ::testing::Test {
 protected:
  // No Rigidbody, so it is static. The default box is 1 high and centred at -0.5, which puts its
  // top at y = 0, and the resting heights in the tests count from there.
  GameObject* Ground(Vec3 pos = Vec3(0, -0.5f, 0), Vec3 size = Vec3(50, 1, 50)) {
    GameObject* g = rt.CreateObject("Ground");
    g->transform().local_position = pos;
    g->AddComponent<BoxCollider>()->size = size;
    Log(g);
    return g;
  }
  GameObject* Crate(Vec3 pos, float mass = 1.0f) {
    GameObject* o = rt.CreateObject("Crate");
    o->transform().local_position = pos;
    o->AddComponent<BoxCollider>();
    o->AddComponent<Rigidbody>()->mass = mass;
    Log(o);
    return o;
  }
  GameObject* Trigger(const std::string& name, Vec3 pos, Vec3 size) {
    GameObject* t = rt.CreateObject(name);
    t->transform().local_position = pos;
    auto* c = t->AddComponent<BoxCollider>();
    c->size = size;
    c->isTrigger = true;
    Log(t);
    return t;
  }
  void Log(GameObject* o) { o->AddComponent<EventLog>()->out = &events; }
  // Adding 0.5 rounds to the nearest frame, so a product that lands just under a whole number
  // loses none: 0.05 s is 3 frames.
  void Run(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) rt.Frame(1.0 / 60);
  }
  // Matches whole lines, so the order of the names matters.
  int Count(const std::string& line) const {
    return static_cast<int>(std::count(events.begin(), events.end(), line));
  }

  Runtime rt;
  std::vector<std::string> events;
};

TEST_F(PhysicsTest, BoxFallsAndRestsOnStaticGroundWithOneContact) {
  ASSERT_TRUE(Physics::HasBackend());
  Ground();
  GameObject* crate = Crate(Vec3(0, 3, 0));
  Run(3.0);
  // The crate's centre rests half its height above the ground's top at 0.
  EXPECT_NEAR(crate->Position().y, 0.5f, 0.05f);
  EXPECT_LT(glm::length(crate->GetComponent<Rigidbody>()->velocity()), 0.05f);
  EXPECT_EQ(Count("Crate collision Ground"), 1);
  EXPECT_EQ(Count("Ground collision Crate"), 1);
}

TEST_F(PhysicsTest, TriggerReportsEntryOnceAndDoesNotStopTheBody) {
  Ground();
  // The gate fills y from 1.5 to 2.5, squarely in the path of a crate falling from 5.
  Trigger("Gate", Vec3(0, 2, 0), Vec3(3, 1, 3));
  GameObject* crate = Crate(Vec3(0, 5, 0));
  Run(3.0);
  EXPECT_EQ(Count("Gate trigger Crate"), 1);
  EXPECT_EQ(Count("Crate trigger Gate"), 1);
  EXPECT_NEAR(crate->Position().y, 0.5f, 0.05f);  // fell through the gate onto the ground
}

TEST_F(PhysicsTest, EventsComeBeforeThatFramesUpdates) {
  Ground();
  // Starts 2 cm above its resting height, so contact comes within a few frames.
  Crate(Vec3(0, 0.52f, 0));
  for (int i = 0; i < 30 && Count("Crate collision Ground") == 0; ++i) rt.Frame(1.0 / 60);
  auto hit = std::find(events.begin(), events.end(), "Crate collision Ground");
  // The loop stops at the frame that first logged the contact, so an update line found after it
  // can only belong to that frame.
  ASSERT_NE(hit, events.end());
  // The next line of the journal is an update of that same frame, not an earlier one.
  EXPECT_NE(std::find(hit, events.end(), "Crate update"), events.end());
}

TEST_F(PhysicsTest, StaticAgainstStaticReportsNothing) {
  Ground();
  Trigger("Zone", Vec3(0, 0, 0), Vec3(4, 4, 4));  // overlaps the ground
  Run(0.5);
  EXPECT_EQ(Count("Zone trigger Ground"), 0);
}

TEST_F(PhysicsTest, KinematicSwitchStopsThePhysicsButKeepsTheBodySolid) {
  Ground();
  GameObject* crate = Crate(Vec3(0, 4, 0));
  // The crate is already falling when it is switched, so the exact height check below also shows
  // that no leftover speed moves it.
  Run(0.2);
  auto* rb = crate->GetComponent<Rigidbody>();
  rb->SetKinematic(true);
  const float y = crate->Position().y;
  Run(1.0);
  EXPECT_FLOAT_EQ(crate->Position().y, y);
  // Code moves a kinematic body; a dynamic one dropped onto it lands on it.
  crate->SetPosition(Vec3(5, 1, 0));
  GameObject* other = Crate(Vec3(5, 4, 0));
  Run(2.0);
  // The kinematic crate spans 0.5 to 1.5, so the one on top rests with its centre at 1.5 + 0.5 =
  // 2.
  EXPECT_NEAR(other->Position().y, 2.0f, 0.06f);
  rb->SetKinematic(false);
  Run(2.0);
  EXPECT_NEAR(crate->Position().y, 0.5f, 0.06f);
}

TEST_F(PhysicsTest, SwitchedOffColliderLetsBodiesThroughAndReportsAnewWhenBack) {
  GameObject* ground = Ground();
  GameObject* crate = Crate(Vec3(0, 1, 0));
  Run(1.0);
  ASSERT_EQ(Count("Crate collision Ground"), 1);
  ground->GetComponent<BoxCollider>()->SetEnabled(false);
  Run(0.5);
  EXPECT_LT(crate->Position().y, 0.0f);
  ground->GetComponent<BoxCollider>()->SetEnabled(true);
  crate->GetComponent<Rigidbody>()->MovePosition(Vec3(0, 1, 0), Quat(1, 0, 0, 0));
  // The crate gained speed while falling through; without this it would carry that speed into the
  // second landing.
  crate->GetComponent<Rigidbody>()->SetVelocity(Vec3(0));
  Run(1.0);
  // The second line shows that switching the collider off ended the old contact, so touching again
  // counts as new.
  EXPECT_EQ(Count("Crate collision Ground"), 2);
  EXPECT_NEAR(crate->Position().y, 0.5f, 0.05f);
}

TEST_F(PhysicsTest, HiddenTriggerForgetsWhatWasInside) {
  Ground();
  GameObject* zone = Trigger("Zone", Vec3(0, 0.5f, 0), Vec3(4, 2, 4));
  Crate(Vec3(0, 0.6f, 0));
  Run(0.5);
  ASSERT_EQ(Count("Zone trigger Crate"), 1);
  zone->SetActive(false);
  Run(0.2);
  zone->SetActive(true);
  Run(0.2);
  // The crate never left the zone, so only hiding and showing it can have produced the second
  // entry.
  EXPECT_EQ(Count("Zone trigger Crate"), 2);
}

TEST_F(PhysicsTest, ChildTriggerRidesWithItsBodyAndIgnoresIt) {
  Ground();
  GameObject* crate = Crate(Vec3(0, 5, 0));
  GameObject* sensor = rt.CreateObject("Sensor");
  sensor->SetParent(crate);
  // The sensor reaches from 0.75 to 0.45 below the crate's centre. It overlaps the crate by 5 cm,
  // which must go unreported, and sticks out 25 cm beneath it to meet the ground first.
  sensor->transform().local_position = Vec3(0, -0.6f, 0);
  auto* c = sensor->AddComponent<BoxCollider>();
  c->size = Vec3(0.5f, 0.3f, 0.5f);
  c->isTrigger = true;
  Log(sensor);
  Run(3.0);
  EXPECT_EQ(Count("Sensor trigger Crate"), 0);
  EXPECT_EQ(Count("Sensor trigger Ground"), 1);
  EXPECT_NEAR(crate->Position().y, 0.5f, 0.05f);
}

TEST_F(PhysicsTest, FastBodyDoesNotTunnelThroughAThinWall) {
  GameObject* wall = rt.CreateObject("Wall");
  wall->transform().local_position = Vec3(0, 0, 10);
  wall->AddComponent<BoxCollider>()->size = Vec3(10, 10, 0.3f);
  GameObject* ball = rt.CreateObject("Ball");
  ball->AddComponent<SphereCollider>()->radius = 0.3f;
  auto* rb = ball->AddComponent<Rigidbody>();
  rb->useGravity = false;
  rb->ccdRadius = 0.25f;
  rt.Frame(1.0 / 60);
  // 80 m/s is about 1.33 m a frame, more than the wall's 0.3 m and the ball's 0.6 m together, so
  // checking positions only at frame ends could miss the wall.
  rb->SetVelocity(Vec3(0, 0, 80));
  Run(1.0);
  EXPECT_LT(ball->Position().z, 10.0f);
}

TEST_F(PhysicsTest, RaycastSkipsTriggersAndTheIgnoredBody) {
  Ground();
  Trigger("Zone", Vec3(0, 2, 0), Vec3(4, 1, 4));
  GameObject* crate = Crate(Vec3(0, 5, 0));
  crate->GetComponent<Rigidbody>()->SetKinematic(true);
  rt.Frame(1.0 / 60);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vec3(0, 10, 0), Vec3(0, -1, 0), 20, &hit));
  EXPECT_EQ(hit.object->name(), "Crate");
  // With the crate ignored, the ray goes on through the trigger at 1.5 to 2.5 and ends on the
  // ground at 0.
  ASSERT_TRUE(Physics::Raycast(Vec3(0, 10, 0), Vec3(0, -1, 0), 20, &hit,
                               crate->GetComponent<Rigidbody>()));
  EXPECT_EQ(hit.object->name(), "Ground");
  EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);
}

TEST_F(PhysicsTest, QueuedContactsStillReachComponents) {
  GameObject* a = Trigger("A", Vec3(0), Vec3(1));
  GameObject* b = rt.CreateObject("B");
  // B has neither collider nor body, so the entry can come only from the queue, not from the
  // simulation.
  rt.QueueContact(*a, *b, true);
  Run(0.05);
  EXPECT_EQ(Count("A trigger B"), 1);
}

}  // namespace
}  // namespace md
