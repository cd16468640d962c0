#pragma once
// Routines: C++20 coroutines owned by a component.
//
//   Routine Blink() {
//     co_await WaitSeconds(0.5);       // scaled game time (stands still at time scale 0)
//     co_await WaitRealSeconds(1.0);   // unscaled time
//     co_await NextFrame();            // the next frame's routine phase
//     co_await EndOfFrame();           // after drawing, in this frame
//     co_await operation;              // a std::shared_ptr<AsyncOperation> (download, scene load)
//     co_await WaitUntil([&] { return ready; });
//     co_await OtherRoutine();         // runs the nested routine to its end
//   }
//   StartRoutine(Blink());
//
// The clock a wait counts is in its type. A routine runs at once up to its first wait, and stops
// (its frame destroyed, its waits dropped) when its object is hidden or destroyed.
//
// g++ 12 destroys temporaries inside a co_await operand twice when they have a destructor (a
// capturing lambda, a std::function, a std::string built in place). Name them first:
//   auto ready = [this] { return loaded_; };   // not co_await WaitUntil{[this] {...}}
//   co_await WaitUntil{ready};

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>

namespace md {

class Component;
struct RoutineRecord;

// Something that finishes later: a download, a scene load.
class AsyncOperation {
 public:
  virtual ~AsyncOperation() = default;
  virtual bool IsDone() const = 0;
  virtual float Progress() const { return IsDone() ? 1.0f : 0.0f; }
};

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle h) noexcept;
    void await_resume() noexcept {}
  };

  struct promise_type {
    RoutineRecord* record = nullptr;
    std::coroutine_handle<> continuation;  // the routine that awaits this one

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  // Awaiting a routine runs it as a child of the awaiting one.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  std::coroutine_handle<> await_suspend(Handle parent) noexcept;
  void await_resume() const noexcept {}

  Handle release() {
    Handle h = handle_;
    handle_ = {};
    return h;
  }

 private:
  Handle handle_;
};

// --- waits ------------------------------------------------------------------------------------

struct WaitSeconds {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};

struct WaitRealSeconds {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};

struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};

// Trivially destructible (see the note on g++ 12 above): the condition lives on the heap until
// it passes to the runtime, or is freed at once when it already holds.
class WaitUntil {
 public:
  explicit WaitUntil(std::function<bool()> condition)
      : condition_(new std::function<bool()>(std::move(condition))) {}
  bool await_ready() const;
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}

 private:
  std::function<bool()>* condition_;
};

// Holds a shared pointer: await a named operation (`co_await op;`), which passes it by
// reference, rather than a temporary built in the co_await expression.
struct WaitOperation {
  std::shared_ptr<AsyncOperation> op;
  bool await_ready() const { return !op || op->IsDone(); }
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};

template <typename Op>
  requires std::derived_from<Op, AsyncOperation>
WaitOperation operator co_await(const std::shared_ptr<Op>& op) {
  return WaitOperation{op};
}

}  // namespace md
