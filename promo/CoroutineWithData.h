#pragma once
// Runs a routine and keeps the value it produced: the owner waits for `coroutine`, then reads
// `result()`. The target is built with a producer it calls with each value (the last one counts);
// a target that ends without producing leaves the default value.
//
//   CoroutineWithData<bool> cd([&](auto produce) { return downloadImage(i, produce); });
//   co_await cd.coroutine;
//   if (!cd.result()) ...

#include "platform/routine.h"

#include <memory>
#include <optional>
#include <utility>

namespace md {

template <typename T>
class Produce {
 public:
  explicit Produce(std::shared_ptr<std::optional<T>> slot) : slot_(std::move(slot)) {}
  void operator()(T value) const { *slot_ = std::move(value); }

 private:
  std::shared_ptr<std::optional<T>> slot_;
};

template <typename T>
class CoroutineWithData {
 public:
  template <typename Make>
  explicit CoroutineWithData(Make&& make) : slot_(std::make_shared<std::optional<T>>()) {
    coroutine = Run(make(Produce<T>(slot_)));
  }

  Routine coroutine;
  T result() const { return slot_->value_or(T{}); }
  bool produced() const { return slot_->has_value(); }

 private:
  static Routine Run(Routine target) { co_await target; }
  std::shared_ptr<std::optional<T>> slot_;
};

}  // namespace md
