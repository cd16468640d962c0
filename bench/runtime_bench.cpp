// Per-frame cost of the runtime itself: live components with empty hooks, waiting routines.

#include "platform/runtime.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace md {
namespace {

// Runs the frame loop and reports the mean cost per item in nanoseconds.
void RunFrames(benchmark::State& state, Runtime& rt, int items, const char* counter) {
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) rt.Frame(1.0 / 60.0);
  const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  state.counters[counter] = ns / (static_cast<double>(state.iterations()) * items);
}

class Empty : public Component {};

void BM_FrameWithLiveComponents(benchmark::State& state) {
  Runtime rt;
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) rt.CreateObject("o")->AddComponent<Empty>();
  rt.Frame(1.0 / 60.0);  // starts
  RunFrames(state, rt, n, "ns_per_component");
}
BENCHMARK(BM_FrameWithLiveComponents)->Arg(10000);

Routine WaitForever() {
  for (;;) co_await NextFrame{};
}

void BM_ResumeWaitingRoutines(benchmark::State& state) {
  Runtime rt;
  const int n = static_cast<int>(state.range(0));
  auto* owner = rt.CreateObject("owner")->AddComponent<Empty>();
  for (int i = 0; i < n; ++i) owner->StartRoutine(WaitForever());
  rt.Frame(1.0 / 60.0);
  RunFrames(state, rt, n, "ns_per_routine");
}
BENCHMARK(BM_ResumeWaitingRoutines)->Arg(10000);

Routine WaitScaled(double s) {
  for (;;) co_await WaitSeconds{s};
}

void BM_ResumeTimedRoutines(benchmark::State& state) {
  // Every routine waits one frame's worth of game time, so all 10,000 resume each frame through
  // the timed queue.
  Runtime rt;
  const int n = static_cast<int>(state.range(0));
  auto* owner = rt.CreateObject("owner")->AddComponent<Empty>();
  for (int i = 0; i < n; ++i) owner->StartRoutine(WaitScaled(1.0 / 120.0));
  rt.Frame(1.0 / 60.0);
  RunFrames(state, rt, n, "ns_per_routine");
}
BENCHMARK(BM_ResumeTimedRoutines)->Arg(10000);

}  // namespace
}  // namespace md
