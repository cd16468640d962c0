// The runtime contract: lifecycle order, frame order, time, deferred work, routines, scenes.

#include "platform/runtime.h"

#include "platform/log.h"
#include "platform/registry.h"
#include "tests/platform/runtime_fixture.h"

#include <gtest/gtest.h>

namespace md::testing {
namespace {

// Each test gets a fresh runtime, a scene source it can fill through Add, and a journal that
// Recorder components write to.
class RuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Recorder::journal = &journal;
    rt.SetSceneSource(&source);
  }
  // Runs before the members are destroyed, so hooks fired while `rt` is torn down are not
  // recorded.
  void TearDown() override { Recorder::journal = nullptr; }

  // Keeps journal lines that start with `prefix`, dropping per-frame noise by default.
  Journal Filtered(const std::vector<std::string>& drop = {"update", "late", "fixed"}) const {
    Journal out;
    for (const auto& line : journal) {
      bool keep = true;
      for (const auto& d : drop) {
        // Matches the end of the line, so "update" drops "A.update" whatever the label. The length
        // check comes first because the subtraction would wrap around for a line shorter than the
        // pattern.
        if (line.size() >= d.size() && line.compare(line.size() - d.size(), d.size(), d) == 0) {
          keep = false;
        }
      }
      if (keep) out.push_back(line);
    }
    return out;
  }

  Journal journal;
  LambdaSceneSource source;
  // Declared last and so destroyed first, while the scene source it points to is still alive.
  Runtime rt;
};

// Builds the object outside the runtime and labels it before Adopt. An active object gets its
// create and enable hooks inside Adopt, so a label set afterwards would come too late for them.
GameObject* MakeWithRecorder(Runtime& rt, const std::string& name, GameObject* parent = nullptr) {
  auto tree = std::make_unique<GameObject>(name);
  tree->AddComponent<Recorder>()->label = name;
  return rt.Adopt(std::move(tree), parent);
}

// --- lifecycle ------------------------------------------------------------------------------------

struct LifecycleCase {
  const char* name;
  // Plays the scenario. `obj` comes in null, and the scenario stores the object it makes there.
  std::function<void(Runtime&, GameObject*& obj)> act;
  Journal expected;
};

class LifecycleOrder : public RuntimeTest, public ::testing::WithParamInterface<LifecycleCase> {};

// Compares the whole journal apart from per-frame hooks, so an extra or repeated hook fails as
// surely as a missing one.
TEST_P(LifecycleOrder, HooksRunInContractOrder) {
  GameObject* obj = nullptr;
  GetParam().act(rt, obj);
  EXPECT_EQ(Filtered(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Runtime, LifecycleOrder,
    ::testing::Values(
        LifecycleCase{"ActiveObject",
                      [](Runtime& rt, GameObject*& o) {
                        o = MakeWithRecorder(rt, "A");
                        rt.Frame(kStep);
                      },
                      {"A.create", "A.enable", "A.start"}},
        LifecycleCase{"HiddenThenShownCreatesInsideSetActive",
                      [](Runtime& rt, GameObject*& o) {
                        auto tree = std::make_unique<GameObject>("A");
                        tree->AddComponent<Recorder>()->label = "A";
                        // Hidden before it is adopted, so the first frame runs no hooks at all.
                        // The "show" and "shown" marks prove that create and enable run inside
                        // SetActive, while start waits for the next frame.
                        tree->SetActive(false);
                        o = rt.Adopt(std::move(tree));
                        rt.Frame(kStep);
                        Recorder::journal->push_back("show");
                        o->SetActive(true);
                        Recorder::journal->push_back("shown");
                        rt.Frame(kStep);
                      },
                      {"show", "A.create", "A.enable", "shown", "A.start"}},
        LifecycleCase{"HideAndShowAgain",
                      [](Runtime& rt, GameObject*& o) {
                        o = MakeWithRecorder(rt, "A");
                        rt.Frame(kStep);
                        // Hiding and showing run disable and enable at once, but create and start
                        // happen once in a component's life and do not repeat.
                        o->SetActive(false);
                        o->SetActive(true);
                        rt.Frame(kStep);
                      },
                      {"A.create", "A.enable", "A.start", "A.disable", "A.enable"}},
        LifecycleCase{"ChildOfHiddenParentWaits",
                      [](Runtime& rt, GameObject*& o) {
                        o = MakeWithRecorder(rt, "P");
                        o->SetActive(false);
                        // The child is active itself but sits under a hidden parent, so it hears
                        // nothing yet. Showing the parent enables the parent first and then
                        // creates the child. No frame follows, so neither of them starts.
                        MakeWithRecorder(rt, "C", o);
                        rt.Frame(kStep);
                        o->SetActive(true);
                      },
                      {"P.create", "P.enable", "P.disable", "P.enable", "C.create", "C.enable"}},
        LifecycleCase{"DisabledComponentCreatedButNotEnabled",
                      [](Runtime& rt, GameObject*& o) {
                        auto tree = std::make_unique<GameObject>("A");
                        Recorder* r = tree->AddComponent<Recorder>();
                        r->label = "A";
                        // A disabled component on an active object is still created. Enable and
                        // start are held back until SetEnabled(true) and the frame after it.
                        r->SetEnabled(false);
                        o = rt.Adopt(std::move(tree));
                        rt.Frame(kStep);
                        Recorder::journal->push_back("enable it");
                        r->SetEnabled(true);
                        rt.Frame(kStep);
                      },
                      {"A.create", "enable it", "A.enable", "A.start"}},
        LifecycleCase{"DestroyWaitsForEndOfFrame",
                      [](Runtime& rt, GameObject*& o) {
                        o = MakeWithRecorder(rt, "A");
                        rt.Frame(kStep);
                        // Destroy only files the request: "requested" lands in the journal before
                        // disable and destroy, which come during the next frame.
                        rt.Destroy(o);
                        Recorder::journal->push_back("requested");
                        rt.Frame(kStep);
                      },
                      {"A.create", "A.enable", "A.start", "requested", "A.disable", "A.destroy"}},
        LifecycleCase{"NeverShownIsNeverCreatedNorDestroyedHooks",
                      [](Runtime& rt, GameObject*& o) {
                        auto tree = std::make_unique<GameObject>("A");
                        tree->AddComponent<Recorder>()->label = "A";
                        tree->SetActive(false);
                        o = rt.Adopt(std::move(tree));
                        // The component was never created, so it gets no disable or destroy
                        // either; the closing hooks come only after the opening ones.
                        rt.Destroy(o);
                        rt.Frame(kStep);
                      },
                      Journal{}}),
    [](const ::testing::TestParamInfo<LifecycleCase>& info) { return info.param.name; });

TEST_F(RuntimeTest, FrameOrderFixedStartUpdateLate) {
  MakeWithRecorder(rt, "A");
  // A starts during this frame and hears no fixed hook in it. From the second frame on the order
  // is fixed, update, late.
  rt.Frame(0.02);  // exactly one fixed step
  rt.Frame(0.02);
  EXPECT_EQ(journal, (Journal{"A.create", "A.enable", "A.start", "A.update", "A.late", "A.fixed",
                              "A.update", "A.late"}));
}

TEST_F(RuntimeTest, PhysicsEventsArriveBeforeThatFramesUpdate) {
  GameObject* a = MakeWithRecorder(rt, "A");
  GameObject* b = MakeWithRecorder(rt, "B");
  rt.Frame(0.02);
  journal.clear();
  // One queued contact is heard by both objects, the first argument's first. It waits for the
  // fixed part of the next frame and so arrives before either update.
  rt.QueueContact(*a, *b, true);
  rt.Frame(0.02);
  EXPECT_EQ(Filtered({"fixed", "late"}),
            (Journal{"A.trigger:B", "B.trigger:A", "A.update", "B.update"}));
}

TEST_F(RuntimeTest, ContactWithDestroyedObjectIsDropped) {
  GameObject* a = MakeWithRecorder(rt, "A");
  GameObject* b = MakeWithRecorder(rt, "B");
  rt.Frame(kStep);
  rt.time().time_scale = 0.0;  // no fixed step: the contact stays queued
  rt.QueueContact(*a, *b, true);
  rt.Destroy(b);
  // Completes the destruction of B while the contact naming it is still queued.
  rt.Frame(kStep);
  rt.time().time_scale = 1.0;
  journal.clear();
  // This frame is long enough for a fixed step, which would deliver the contact. It is dropped for
  // both sides, so A does not hear of it either.
  rt.Frame(0.02);
  EXPECT_EQ(Filtered({"fixed", "late", "update"}), Journal{});
}

// --- time -----------------------------------------------------------------------------------------

class Counter : public Component {
 public:
  int updates = 0;
  int calls = 0;
  void OnUpdate() override { ++updates; }
  void Tick() { ++calls; }
  // Registers Tick under its name. Invoke and InvokeRepeating look operations up by that string,
  // and a name not listed here ends in a logged error.
  static void Describe(ClassBuilder<Counter>& c) { c.Op("Tick", &Counter::Tick); }
};
MD_COMPONENT(Counter);

// One speed of the game clock, a stretch of real time to run at it, and whether a wait of one game
// second is over by then.
struct ScaleCase {
  double scale;
  double run_seconds;
  bool fires;
};

class TimeScale : public RuntimeTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(TimeScale, DelayedCallsAndWaitsFollowScaledTimeWhileFramesRun) {
  auto* c = rt.CreateObject("C")->AddComponent<Counter>();
  // Lets the counter live through one frame at normal speed first, which is the 1 added to the
  // expected number of updates.
  rt.Frame(kStep);
  bool waited = false;
  // The flag is a parameter and not a capture. The lambda is a temporary that dies with this
  // statement, while the coroutine keeps its own copy of its parameters, here a reference to
  // `waited`.
  c->StartRoutine([](bool& flag) -> Routine {
    co_await WaitSeconds{1.0};
    flag = true;
  }(waited));
  c->Invoke("Tick", 1.0);
  // Set after both waits have begun, so they have to follow the game clock as it runs and not a
  // real end time worked out in advance.
  rt.time().time_scale = GetParam().scale;
  RunSeconds(rt, GetParam().run_seconds);
  EXPECT_EQ(c->calls == 1, GetParam().fires);
  EXPECT_EQ(waited, GetParam().fires);
  // Per-frame hooks run every frame whatever the scale.
  EXPECT_EQ(c->updates, 1 + static_cast<int>(GetParam().run_seconds / kStep + 0.5));
}

// A row fires when scale times seconds reaches 1: 0.001 * 30 is only 0.03, 0.001 * 1001 is 1.001,
// 0.5 * 1.9 is 0.95, and 0.5 * 2.0 is exactly 1.
INSTANTIATE_TEST_SUITE_P(Runtime, TimeScale,
                         ::testing::Values(ScaleCase{1.0, 1.0, true}, ScaleCase{0.0, 30.0, false},
                                           ScaleCase{0.001, 30.0, false},
                                           ScaleCase{0.001, 1001.0, true},
                                           ScaleCase{0.5, 1.9, false}, ScaleCase{0.5, 2.0, true}));

TEST_F(RuntimeTest, ZeroScaleRunsNoFixedStepsAndMaxDeltaClamps) {
  MakeWithRecorder(rt, "A");
  rt.time().time_scale = 0.0;
  // Ten frames of 0.1 s add a full second to real time and nothing to game time.
  RunFrames(rt, 10, 0.1);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "A.fixed"), 0);
  EXPECT_DOUBLE_EQ(rt.time().time, 0.0);
  rt.time().time_scale = 1.0;
  rt.Frame(5.0);  // a hitch
  // Game time moves on by no more than `max_delta` in a frame, while real time takes the whole
  // hitch: 1 second before it plus 5 gives 6.
  EXPECT_NEAR(rt.time().delta, rt.time().max_delta, 1e-9);
  EXPECT_NEAR(rt.time().realtime, 6.0, 1e-9);
}

TEST_F(RuntimeTest, HoldStandsGameTimeUntilTheLastHolderLetsGo) {
  MakeWithRecorder(rt, "A");
  auto* c = rt.CreateObject("C")->AddComponent<Counter>();
  bool scaled_done = false, real_done = false;
  c->StartRoutine([](bool& done) -> Routine {
    co_await WaitSeconds{0.5};
    done = true;
  }(scaled_done));
  c->StartRoutine([](bool& done) -> Routine {
    co_await WaitRealSeconds{0.5};
    done = true;
  }(real_done));
  std::vector<bool> heard;
  rt.on_hold = [&](bool held) { heard.push_back(held); };
  // Uses up 0.2 s of both half-second waits, which leaves 0.3 s on each when the hold begins.
  RunSeconds(rt, 0.2);
  const double time = rt.time().time, fixed = rt.time().fixed_time;
  const int updates = c->updates;
  rt.time().time_scale = 0.5;  // the game's own scale, as a hit's slow motion sets it
  // Only the addresses of these two matter: each one identifies a holder.
  int ad = 0, promo = 0;
  rt.SetHeld(&ad, true);
  rt.SetHeld(&promo, true);
  rt.SetHeld(&ad, true);  // the same holder again counts once
  journal.clear();
  RunSeconds(rt, 3.0);
  // Game time and fixed time stand still through 3 real seconds. The 0.3 s left on the real-time
  // wait run out, while the scaled wait keeps its remainder.
  EXPECT_DOUBLE_EQ(rt.time().time, time);
  EXPECT_DOUBLE_EQ(rt.time().fixed_time, fixed);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "A.fixed"), 0);
  EXPECT_DOUBLE_EQ(rt.time().delta, 0.0);
  EXPECT_GT(c->updates, updates + 100) << "frames go on for the cover";
  EXPECT_FALSE(scaled_done);
  EXPECT_TRUE(real_done) << "real time runs under a hold";
  // `ad` was set twice but counts as one holder, so one release is enough for it. `promo` still
  // holds, and game time stays put for another second.
  rt.SetHeld(&ad, false);
  EXPECT_TRUE(rt.Held());
  RunSeconds(rt, 1.0);
  EXPECT_DOUBLE_EQ(rt.time().time, time);
  rt.SetHeld(&promo, false);
  EXPECT_FALSE(rt.Held());
  // The callback reports changes of the overall state only: five SetHeld calls give one true and
  // one false.
  EXPECT_EQ(heard, (std::vector<bool>{true, false}));
  // A hold stands apart from `time_scale`, so the slow motion set before it is still in force
  // afterwards.
  EXPECT_DOUBLE_EQ(rt.time().time_scale, 0.5);
  RunSeconds(rt, 1.0);  // half a second of game time: the wait's 0.3 s left and more
  EXPECT_TRUE(scaled_done);
  EXPECT_NEAR(rt.time().time, time + 0.5, 1e-6);
}

TEST_F(RuntimeTest, WaitsDoNotSlipAFrameOnRounding) {
  auto* c = rt.CreateObject("C")->AddComponent<Counter>();
  uint64_t resumed_frame = 0;
  c->StartRoutine([](uint64_t& f) -> Routine {
    co_await WaitSeconds{0.5};
    f = Time::FrameCount();
  }(resumed_frame));
  // Half a second is 30 frames of 1/60 s. Added up in floating point, the steps can fall a hair
  // short of 0.5, and a plain comparison would then resume on frame 31. Running 40 frames makes
  // such a slip visible.
  RunFrames(rt, 40);
  EXPECT_EQ(resumed_frame, 30u);
}

// --- deferred work --------------------------------------------------------------------------------

class Blinker : public Component {
 public:
  // Flips its own object between shown and hidden, so after the first call the next one has to
  // reach a hidden object.
  void Blink() { game_object().SetActive(!game_object().active_self()); }
  static void Describe(ClassBuilder<Blinker>& c) { c.Op("Blink", &Blinker::Blink); }
};
MD_COMPONENT(Blinker);

TEST_F(RuntimeTest, RepeatingCallKeepsFiringWhileItsObjectIsHidden) {
  GameObject* light = rt.CreateObject("Light");
  // First call after 0.5 s, then one each 0.5 s. Unlike a routine, which stops when its object is
  // hidden, a repeating call goes on and can show the object again.
  light->AddComponent<Blinker>()->InvokeRepeating("Blink", 0.5, 0.5);
  std::vector<bool> seen;
  for (int i = 0; i < 4; ++i) {
    RunSeconds(rt, 0.5);
    seen.push_back(light->active_self());
  }
  EXPECT_EQ(seen, (std::vector<bool>{false, true, false, true}));
}

TEST_F(RuntimeTest, DelayedCallsEndWithTheComponentAndCanBeCancelled) {
  GameObject* o = rt.CreateObject("C");
  auto* c = o->AddComponent<Counter>();
  c->Invoke("Tick", 0.1);
  c->InvokeRepeating("Tick", 0.1, 0.1);
  EXPECT_TRUE(c->IsInvoking("Tick"));
  // Cancels by name, which removes both the single and the repeating call.
  c->CancelInvoke("Tick");
  EXPECT_FALSE(c->IsInvoking("Tick"));
  RunSeconds(rt, 0.5);
  EXPECT_EQ(c->calls, 0);

  int fired = 0;
  c->Invoke([&] { ++fired; }, 0.2);
  // The call was due in 0.2 s. Destroying the object drops it, also when it is a plain function
  // and not a named operation.
  rt.Destroy(o);
  RunSeconds(rt, 0.5);
  EXPECT_EQ(fired, 0);
}

TEST_F(RuntimeTest, InvokeOfUnknownOperationLogsAnError) {
  auto* c = rt.CreateObject("C")->AddComponent<Counter>();
  // Empties the log journal so that a match below can only come from this call.
  Log::ClearJournal();
  c->Invoke("Nope", 0.0);
  RunFrames(rt, 2);
  bool logged = false;
  for (const auto& r : Log::Journal()) logged |= r.text.find("\"Nope\"") != std::string::npos;
  EXPECT_TRUE(logged);
}

// --- routines -------------------------------------------------------------------------------------

class Typist : public Component {
 public:
  std::string text;
  std::string full = "HELLO";
  // Runs each time the object is shown, so typing begins again from an empty text and does not go
  // on from where it stopped.
  void OnEnable() override {
    text.clear();
    StartRoutine(Type());
  }
  // A member coroutine that uses the component after each wait. That works because the runtime
  // stops it when the object is hidden or destroyed.
  Routine Type() {
    for (char ch : full) {
      co_await WaitSeconds{0.1};
      text += ch;
    }
  }
};

TEST_F(RuntimeTest, HidingStopsRoutinesAndShowingRestartsFromEnable) {
  GameObject* o = rt.CreateObject("T");
  auto* t = o->AddComponent<Typist>();
  // Letters arrive at 0.1 s and 0.2 s, so two of them are there after 0.25 s.
  RunSeconds(rt, 0.25);
  EXPECT_EQ(t->text, "HE");
  o->SetActive(false);
  RunSeconds(rt, 1.0);
  EXPECT_EQ(t->text, "HE");  // never resumed while hidden
  o->SetActive(true);
  EXPECT_EQ(t->text, "");
  RunSeconds(rt, 1.0);
  EXPECT_EQ(t->text, "HELLO");
  // Nothing is left waiting: the second run finished, and the one stopped by hiding left no entry
  // behind.
  EXPECT_EQ(rt.PendingRoutineWaits(), 0u);
}

TEST_F(RuntimeTest, DestroyedObjectsRoutineNeverResumes) {
  GameObject* o = rt.CreateObject("T");
  auto* c = o->AddComponent<Counter>();
  int* resumed = new int(0);
  c->StartRoutine([](int* r) -> Routine {
    co_await WaitSeconds{0.1};
    ++*r;
  }(resumed));
  // The routine is still in its 0.1 s wait when its object goes, so the line after the wait must
  // never run.
  rt.Destroy(o);
  RunSeconds(rt, 0.5);
  EXPECT_EQ(*resumed, 0);
  delete resumed;
}

TEST_F(RuntimeTest, RoutineKindsOfWaitAndNesting) {
  auto* c = rt.CreateObject("C")->AddComponent<Counter>();
  Journal& j = journal;
  // An operation finished by hand, so the test decides in which frame the waiting routine may go
  // on.
  struct Op final : AsyncOperation {
    bool done = false;
    bool IsDone() const override { return done; }
  };
  auto op = std::make_shared<Op>();
  auto child = [](Journal& j) -> Routine {
    j.push_back("child start");
    co_await NextFrame{};
    j.push_back("child end");
  };
  c->StartRoutine([](Journal& j, std::shared_ptr<Op> op, auto child) -> Routine {
    j.push_back("begin");  // runs at once, inside StartRoutine
    // Awaiting a routine runs it at once up to its first wait, so "child start" is in the journal
    // before StartRoutine returns. The parent goes on when the child ends.
    co_await child(j);
    co_await EndOfFrame{};
    j.push_back("end of frame");
    co_await op;
    j.push_back("op done");
    co_await WaitRealSeconds{0.5};
    j.push_back("real");
  }(j, op, child));
  EXPECT_EQ(j, (Journal{"begin", "child start"}));
  // One frame covers three steps: the child resumes and ends, the parent reaches its EndOfFrame
  // wait, and that wait is over at the end of the same frame.
  rt.Frame(kStep);
  EXPECT_EQ(j.back(), "end of frame");
  RunFrames(rt, 3);
  EXPECT_EQ(j.back(), "end of frame");
  op->done = true;
  rt.time().time_scale = 0.0;  // real waits ignore the scale
  // The finished operation is noticed during the next frame, even with game time stopped.
  rt.Frame(kStep);
  EXPECT_EQ(j.back(), "op done");
  RunSeconds(rt, 0.5);
  EXPECT_EQ(j.back(), "real");
}

TEST_F(RuntimeTest, ConditionWaitsWithCapturingLambdasCompleteOrStopCleanly) {
  GameObject* o = rt.CreateObject("C");
  auto* c = o->AddComponent<Counter>();
  auto flag = std::make_shared<bool>(false);
  // Takes the shared pointer by value, so the coroutine holds a reference of its own to the flag,
  // which the count at the end relies on.
  auto wait_for = [](std::shared_ptr<bool> f, Counter* c) -> Routine {
    auto ready = [f] { return *f; };  // named: see the note on temporaries in routine.h
    co_await WaitUntil{ready};
    c->Tick();
  };
  c->StartRoutine(wait_for(flag, c));
  c->StartRoutine(wait_for(flag, c));
  RunFrames(rt, 3);
  EXPECT_EQ(c->calls, 0);
  *flag = true;
  rt.Frame(kStep);
  EXPECT_EQ(c->calls, 2);
  *flag = false;
  c->StartRoutine(wait_for(flag, c));
  rt.Destroy(o);  // stopped while waiting
  RunFrames(rt, 2);
  // Stopping a routine has to destroy its stored parameters and locals as well. If one copy of the
  // pointer survived, the count would be above 1.
  EXPECT_EQ(flag.use_count(), 1);  // nothing holds the condition any more
}

TEST_F(RuntimeTest, TwoStartsGiveTwoRoutinesSideBySide) {
  auto* c = rt.CreateObject("C")->AddComponent<Counter>();
  auto tick = [](Counter* c) -> Routine {
    co_await WaitSeconds{0.1};
    c->Tick();
  };
  // Starting the same routine twice neither replaces nor merges the first, so both of them tick.
  c->StartRoutine(tick(c));
  c->StartRoutine(tick(c));
  RunSeconds(rt, 0.2);
  EXPECT_EQ(c->calls, 2);
}

TEST_F(RuntimeTest, RoutineThatHidesItsOwnObjectStopsCleanly) {
  GameObject* o = rt.CreateObject("C");
  auto* c = o->AddComponent<Counter>();
  c->StartRoutine([](GameObject* o, Counter* c) -> Routine {
    co_await WaitSeconds{0.1};
    o->SetActive(false);
    c->Tick();  // still runs: the stop takes effect at the next suspension
    co_await WaitSeconds{0.1};
    c->Tick();
  }(o, c));
  RunSeconds(rt, 0.5);
  // One tick comes from the line after SetActive(false). The second wait is never resumed, so the
  // tick behind it does not happen.
  EXPECT_EQ(c->calls, 1);
  EXPECT_EQ(rt.PendingRoutineWaits(), 0u);
}

// --- objects --------------------------------------------------------------------------------------

class Single : public Component {
 public:
  // One pointer for the whole process, which outlives any single scene or runtime.
  static inline Single* instance = nullptr;
  void OnCreate() override {
    // A second copy leaves the registered one alone and asks for its own object to be destroyed.
    // It returns early so that it never takes over the pointer.
    if (instance && instance != this) {
      Destroy(&game_object());
      return;
    }
    BindInstance(instance);
  }
};

TEST_F(RuntimeTest, InstanceClearedOnDestroyAndDuplicateRemovesItself) {
  source.Add("One", [] {
    std::vector<std::unique_ptr<GameObject>> roots;
    roots.push_back(std::make_unique<GameObject>("Manager"));
    roots.back()->AddComponent<Single>();
    return roots;
  });
  source.Add("Two", [] {
    std::vector<std::unique_ptr<GameObject>> roots;
    roots.push_back(std::make_unique<GameObject>("Manager"));
    roots.back()->AddComponent<Single>();
    return roots;
  });
  ASSERT_TRUE(rt.LoadSceneNow("One"));
  Single* first = Single::instance;
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(rt.LoadSceneNow("Two"));
  // The old one was destroyed before the new one was created, so the new one registered.
  ASSERT_NE(Single::instance, nullptr);
  EXPECT_EQ(rt.ActiveSceneName(), "Two");

  // Takes the manager out of scene unloading, so the next load brings a second one face to face
  // with it.
  DontDestroyOnLoad(&Single::instance->game_object());
  Single* kept = Single::instance;
  ASSERT_TRUE(rt.LoadSceneNow("One"));
  // The duplicate's destruction is carried out within a frame, so one has to run before the
  // managers are counted.
  rt.Frame(kStep);
  EXPECT_EQ(Single::instance, kept);
  int managers = 0;
  rt.ForEachObject([&](GameObject& o) { managers += o.name() == "Manager"; });
  EXPECT_EQ(managers, 1);
}

TEST_F(RuntimeTest, FindByPathNameAndTag) {
  GameObject* canvas = rt.CreateObject("Canvas");
  GameObject* panel = rt.CreateObject("Panel");
  panel->SetParent(canvas);
  GameObject* accept = rt.CreateObject("Accept");
  accept->SetParent(panel);
  accept->SetTag("Player");
  // A second object with the same name, tagged but hidden: it makes the bare name ambiguous, yet
  // does not count in searches by tag.
  GameObject* other = rt.CreateObject("Accept");
  other->SetTag("Player");
  other->SetActive(false);

  EXPECT_EQ(rt.Find("Canvas/Panel/Accept"), accept);
  std::string error;
  // An ambiguous name gives null and an explanation, not the first match. A bare name does find a
  // nested object when it is the only one, as "Panel" shows.
  EXPECT_EQ(rt.Find("Accept", &error), nullptr);
  EXPECT_NE(error.find("not unique"), std::string::npos);
  EXPECT_EQ(rt.Find("Panel"), panel);
  EXPECT_EQ(rt.Find("Canvas/Nope", &error), nullptr);
  EXPECT_EQ(rt.FindWithTag("Player"), accept);
  EXPECT_EQ(rt.FindObjectsWithTag("Player").size(), 1u);  // hidden objects are not found by tag
  EXPECT_EQ(accept->Path(), "Canvas/Panel/Accept");
}

// The tag index answers as a walk over the scene would: active objects only, in scene order
// (not the order they were tagged), following retagging, destruction and scene loads.
TEST_F(RuntimeTest, TagIndexFollowsRetaggingDestructionAndLoads) {
  GameObject* first = rt.CreateObject("First");
  GameObject* second = rt.CreateObject("Second");
  GameObject* late = rt.CreateObject("Late");
  late->SetParent(second);
  late->SetTag("Car");  // tagged first, but it comes after `early` in the scene
  GameObject* early = rt.CreateObject("Early");
  early->SetParent(first);
  early->SetTag("Car");
  EXPECT_EQ(rt.FindWithTag("Car"), early);
  EXPECT_EQ(rt.FindObjectsWithTag("Car"), (std::vector<GameObject*>{early, late}));

  early->SetTag("Untagged");
  EXPECT_EQ(rt.FindWithTag("Car"), late);
  // Objects that were never given a tag answer to "Untagged" too, so First comes before Early, its
  // child.
  EXPECT_EQ(rt.FindWithTag("Untagged"), first);
  second->SetActive(false);
  EXPECT_EQ(rt.FindWithTag("Car"), nullptr) << "a hidden parent hides the tagged child";
  second->SetActive(true);
  Destroy(late);
  EXPECT_EQ(rt.FindWithTag("Car"), nullptr) << "gone as soon as its destruction is asked for";
  rt.Frame(0.016);
  EXPECT_TRUE(rt.FindObjectsWithTag("Car").empty());

  source.Add("Next", [] {
    std::vector<std::unique_ptr<GameObject>> roots;
    auto car = std::make_unique<GameObject>("Truck");
    car->SetTag("Car");  // tagged while the tree is built, before it joins the world
    roots.push_back(std::move(car));
    return roots;
  });
  // Puts a tagged object back into the old scene. Without one, finding only Truck after the load
  // would say nothing about clearing the index.
  early->SetTag("Car");
  ASSERT_TRUE(rt.LoadSceneNow("Next"));
  ASSERT_NE(rt.FindWithTag("Car"), nullptr);
  EXPECT_EQ(rt.FindWithTag("Car")->name(), "Truck") << "the old scene's tagged objects left the index";
}

// A handle outlives its object safely: it resolves to nothing once the object is destroyed,
// also after the slot is handed to a new object; an ObjectRef reads as null then.
TEST_F(RuntimeTest, StaleHandlesResolveToNothing) {
  EXPECT_EQ(rt.Resolve(ObjectHandle{}), nullptr);
  GameObject* a = rt.CreateObject("A");
  const ObjectHandle h = a->handle();
  ASSERT_TRUE(h);
  EXPECT_EQ(rt.Resolve(h), a);
  ObjectRef ref = a;
  EXPECT_EQ(ref.get(), a);
  Destroy(a);
  // The handle goes dead as soon as destruction is asked for, before the frame that carries it
  // out.
  EXPECT_EQ(rt.Resolve(h), nullptr);
  rt.Frame(0.016);
  GameObject* b = rt.CreateObject("B");
  // Old and new handle share the index, so the other number in the handle has to tell them apart.
  EXPECT_EQ(b->handle().index, h.index) << "the slot is reused";
  EXPECT_EQ(rt.Resolve(h), nullptr);
  EXPECT_EQ(ref.get(), nullptr);
  EXPECT_EQ(rt.Resolve(b->handle()), b);
  // An index beyond the slots handed out so far also gives null.
  EXPECT_EQ(rt.Resolve(ObjectHandle{h.index + 50, 1}), nullptr);
}

// The live components of one class come from an index, in the order they came alive; hiding
// or disabling takes one out, and many leaving at once keeps the order of the rest.
TEST_F(RuntimeTest, LiveComponentsOfAClassFollowShowHideAndDestroy) {
  std::vector<Counter*> counters;
  std::vector<GameObject*> objects;
  for (int i = 0; i < 10; ++i) {
    objects.push_back(rt.CreateObject("C" + std::to_string(i)));
    counters.push_back(objects.back()->AddComponent<Counter>());
  }
  // A component of another class on the same object must not show up among the counters.
  objects[0]->AddComponent<Recorder>();
  EXPECT_EQ(rt.LiveComponents<Counter>(), counters);
  // The three ways out of the list are tried together: hiding the object, disabling the component,
  // and destroying five objects at once. Counters 0, 8 and 9 remain, in their old order.
  objects[1]->SetActive(false);
  counters[2]->SetEnabled(false);
  for (int i = 3; i < 8; ++i) Destroy(objects[static_cast<size_t>(i)]);
  rt.Frame(0.016);
  EXPECT_EQ(rt.LiveComponents<Counter>(), (std::vector<Counter*>{counters[0], counters[8], counters[9]}));
  objects[1]->SetActive(true);
  // A component that comes back joins at the end, so counter 1 now follows counter 9.
  EXPECT_EQ(rt.LiveComponents<Counter>(),
            (std::vector<Counter*>{counters[0], counters[8], counters[9], counters[1]}));
  EXPECT_EQ(rt.LiveComponents<Recorder>().size(), 1u);
}

class FixedTemplate final : public Template {
 public:
  const std::string& name() const override { return name_; }
  // Builds a new tree on each call, so instances share nothing. The label is set here, before the
  // runtime sees the object, so the create hook already records "Coin".
  std::unique_ptr<GameObject> Build() const override {
    auto root = std::make_unique<GameObject>("Coin");
    root->AddComponent<Recorder>()->label = "Coin";
    auto child = std::make_unique<GameObject>("Mesh");
    root->AddComponent(std::make_unique<Counter>());
    (void)child;
    return root;
  }

 private:
  std::string name_ = "Coin";
};

TEST_F(RuntimeTest, TemplatesInstantiateAtPositionAndRotation) {
  FixedTemplate coin;
  // A quarter turn about Y swings the forward direction from +Z to +X, which is what the Forward
  // check expects. The other coin gets the identity rotation, written with w first.
  GameObject* a = rt.Instantiate(coin, Vec3(1, 2, 3), EulerDegrees(Vec3(0, 90, 0)));
  GameObject* b = rt.Instantiate(coin, Vec3(-1, 0, 0), Quat(1, 0, 0, 0));
  ASSERT_NE(a, b);
  EXPECT_EQ(a->Position(), Vec3(1, 2, 3));
  EXPECT_NEAR(ToEulerDegrees(a->Rotation()).y, 90.0f, 1e-3f);
  EXPECT_NEAR(glm::length(a->Forward() - Vec3(1, 0, 0)), 0.0f, 1e-5f);
  // Both coins are created and enabled inside Instantiate. No frame has run, so neither of them
  // has started.
  EXPECT_EQ(Filtered(), (Journal{"Coin.create", "Coin.enable", "Coin.create", "Coin.enable"}));
}

// --- scene loads ----------------------------------------------------------------------------------

TEST_F(RuntimeTest, BackgroundLoadHoldsAtNinetyPercentUntilReleased) {
  source.Add(
      "Next",
      [] {
        std::vector<std::unique_ptr<GameObject>> roots;
        roots.push_back(std::make_unique<GameObject>("NextRoot"));
        return roots;
      },
      4);
  auto op = rt.LoadSceneAsync("Next");
  // Lets the loading go on but keeps the switch to the new scene back.
  op->allow_scene_activation = false;
  std::vector<float> progress;
  // The scene needs four steps, so eight frames leave time to spare. Progress then stands at 0.9
  // with the old scene still active.
  for (int i = 0; i < 8; ++i) {
    rt.Frame(kStep);
    progress.push_back(op->Progress());
  }
  EXPECT_LT(progress[0], 0.9f);
  EXPECT_FLOAT_EQ(progress.back(), 0.9f);
  EXPECT_FALSE(op->IsDone());
  EXPECT_NE(rt.ActiveSceneName(), "Next");
  op->allow_scene_activation = true;
  // The first frame after the release makes the switch, and only then do IsDone and a progress of
  // 1 show.
  rt.Frame(kStep);
  EXPECT_TRUE(op->IsDone());
  EXPECT_FLOAT_EQ(op->Progress(), 1.0f);
  EXPECT_EQ(rt.ActiveSceneName(), "Next");
  EXPECT_NE(rt.Find("NextRoot"), nullptr);
}

TEST_F(RuntimeTest, DirectLoadTakesEffectAtEndOfFrame) {
  source.Add("Next", [] {
    std::vector<std::unique_ptr<GameObject>> roots;
    roots.push_back(std::make_unique<GameObject>("NextRoot"));
    roots.back()->AddComponent<Recorder>()->label = "N";
    return roots;
  });
  GameObject* old = MakeWithRecorder(rt, "Old");
  (void)old;
  rt.Frame(kStep);
  rt.LoadScene("Next");
  journal.push_back("requested");
  rt.Frame(kStep);
  // "requested" comes before the old scene's last hooks, so LoadScene itself changes nothing. The
  // old scene is fully gone before the new one is created, and N starts only in a later frame.
  EXPECT_EQ(Filtered(), (Journal{"Old.create", "Old.enable", "Old.start", "requested",
                                 "Old.disable", "Old.destroy", "N.create", "N.enable"}));
  EXPECT_EQ(rt.ActiveSceneName(), "Next");
}

TEST_F(RuntimeTest, UnknownSceneIsAnErrorAndKeepsTheCurrentScene) {
  MakeWithRecorder(rt, "Old");
  Log::ClearJournal();
  // The unknown name raises no exception: the request ends as an error in the log that names the
  // scene, and the objects already there stay.
  rt.LoadScene("Nowhere");
  rt.Frame(kStep);
  EXPECT_NE(rt.Find("Old"), nullptr);
  bool logged = false;
  for (const auto& r : Log::Journal()) {
    logged |= r.level == LogLevel::kError && r.text.find("Nowhere") != std::string::npos;
  }
  EXPECT_TRUE(logged);
}

// Hides another object when it hears the pause, and throws on the resume.
class PauseHider : public Component {
 public:
  GameObject* target = nullptr;
  void OnApplicationPause(bool paused) override {
    // Changes the set of live components while the pause is still being handed round, so the
    // runtime has to check each receiver again when its turn comes.
    if (paused && target) target->SetActive(false);
    if (!paused) throw std::runtime_error("resume went wrong");
  }
};

TEST_F(RuntimeTest, ApplicationPauseReachesLiveComponentsOncePerChange) {
  GameObject* first = MakeWithRecorder(rt, "First");
  auto* hider = rt.CreateObject("Hider")->AddComponent<PauseHider>();
  GameObject* later = MakeWithRecorder(rt, "Later");
  hider->target = later;
  GameObject* hidden = MakeWithRecorder(rt, "Hidden");
  hidden->SetActive(false);
  // A second Recorder on an object that does hear the pause, which shows that a disabled component
  // is passed over individually.
  Recorder* off = first->AddComponent<Recorder>();
  off->label = "Off";
  off->SetEnabled(false);
  rt.Frame(kStep);
  journal.clear();

  rt.SetApplicationPaused(true);
  rt.SetApplicationPaused(true);  // still paused: nothing new to hear
  EXPECT_TRUE(rt.ApplicationPaused());
  // Shows Later again while the game is still paused. It hears enable but no belated pause, and
  // then hears the resume like the others.
  later->SetActive(true);
  rt.SetApplicationPaused(false);  // the hider throws; the others still hear it
  EXPECT_FALSE(rt.ApplicationPaused());
  // The hider came first and hid Later before its turn; Off is disabled, Hidden never shown.
  EXPECT_EQ(Filtered(), (Journal{"First.pause", "Later.disable", "Later.enable", "First.resume",
                                 "Later.resume"}));
}

}  // namespace
}  // namespace md::testing
