#pragma once
// How the window's loop keeps time: with vsync the swap waits for the screen, so the loop adds no
// sleep of its own and a 120 or 144 Hz screen gets 120 or 144 frames; a frame cap (30 or 60, the
// battery mode of a phone) sleeps the rest of its frame away. A swap that said it would wait but
// came back at once (a virtual display) is caught: the loop then waits to the refresh rate itself
// rather than drawing as fast as the processor can.

namespace md {

struct FramePacing {
  int cap = 0;          // frames a second; 0 unlimited
  bool vsync = true;    // the swaps wait for the screen
  int refresh_hz = 60;  // the screen's refresh rate

  // Seconds to sleep after a frame that took `spent` seconds, swap included.
  double WaitAfter(double spent) const;
};

// The frame caps the settings offer, in the order their arrows step through.
inline constexpr int kFrameCaps[] = {0, 30, 60};

}  // namespace md
