#pragma once
// The performance overlay: the real frame rate and a graph of the last frame times, measured on
// the wall clock by the loop that draws (game time runs at a fixed step in scripted runs and
// stretches with the time scale, so it says nothing of how fast frames come). The loop records
// every frame whether or not the overlay shows, so switching it on shows a full graph at once;
// a record is one store into a ring, and the drawing (one panel, a bar a frame, one short text)
// happens only while it is shown. Per runtime.

#include <array>
#include <cstddef>
#include <string>

namespace md {

class Runtime;

class FrameTimes {
 public:
  static constexpr std::size_t kHistory = 120;
  // Frames the rate is counted over: the newest ones that add up to this many seconds.
  static constexpr double kRateWindow = 0.5;

  // Seconds since the previous frame started; not a number or not above 0 is not a frame.
  void Record(double seconds);
  std::size_t Count() const { return count_; }
  // i = 0 is the oldest kept frame.
  double At(std::size_t i) const { return times_[(next_ + kHistory - count_ + i) % kHistory]; }
  double Newest() const { return count_ ? At(count_ - 1) : 0.0; }
  // Frames a second over the newest kRateWindow seconds; 0 before the first frame.
  double Rate() const;
  double Worst() const;

 private:
  std::array<double, kHistory> times_{};
  std::size_t next_ = 0;
  std::size_t count_ = 0;
};

struct PerfOverlay {
  bool shown = false;
  FrameTimes frames;

  static PerfOverlay& Of(Runtime& rt);
  // "58 FPS  17.2 ms  max 24 ms": the rate, the newest frame and the slowest kept one.
  std::string Caption() const;
};

}  // namespace md
