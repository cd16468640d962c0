/*
 * Passes control between routines and the runtime. A wait registers its coroutine handle with the
 * current Runtime, while awaiting a Routine jumps straight into the child, whose end jumps back
 * through the continuation kept in its promise. A Routine owns its coroutine frame until release()
 * gives the handle away.
 */
#include "platform/routine.h"

#include "platform/log.h"
#include "platform/runtime.h"

#include <exception>

namespace md {

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
  // A nested routine hands control back to the routine that awaited it.
  if (auto next = h.promise().continuation) return next;
  // An outermost routine has no continuation, so control returns to whoever resumed it.
  return std::noop_coroutine();
}

// The exception stops here: the routine then finishes normally, and a parent awaiting it carries
// on.
void Routine::promise_type::unhandled_exception() {
  try {
    std::rethrow_exception(std::current_exception());
  } catch (const std::exception& e) {
    Log::Error("a routine threw: {}", e.what());
  } catch (...) {
    Log::Error("a routine threw");
  }
}

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = other.handle_;
    other.handle_ = {};
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
  // The child shares its parent's record, so waits inside it lead back to the same one.
  handle_.promise().record = parent.promise().record;
  handle_.promise().continuation = parent;
  return handle_;  // run the child now, in this frame
}

void WaitSeconds::await_suspend(Routine::Handle h) {
  Runtime::Current().AddWait(h, Runtime::WaitKind::kScaled, seconds);
}

void WaitRealSeconds::await_suspend(Routine::Handle h) {
  Runtime::Current().AddWait(h, Runtime::WaitKind::kReal, seconds);
}

void NextFrame::await_suspend(Routine::Handle h) {
  Runtime::Current().AddWait(h, Runtime::WaitKind::kFrame);
}

void EndOfFrame::await_suspend(Routine::Handle h) {
  Runtime::Current().AddWait(h, Runtime::WaitKind::kEndOfFrame);
}

bool WaitUntil::await_ready() const {
  if (!(*condition_)()) return false;
  // await_suspend does not run after a true result, so each path frees the condition once.
  delete condition_;
  return true;
}

void WaitUntil::await_suspend(Routine::Handle h) {
  std::function<bool()> condition = std::move(*condition_);
  delete condition_;
  Runtime::Current().AddWait(h, Runtime::WaitKind::kCondition, 0.0, std::move(condition));
}

void WaitOperation::await_suspend(Routine::Handle h) {
  Runtime::Current().AddWait(h, Runtime::WaitKind::kOperation, 0.0, {}, op);
}

}  // namespace md
