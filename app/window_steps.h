#pragma once
// What a script plays in a window run besides the game itself: key presses pushed into SDL's
// event queue and a virtual gamepad, so they reach the game along a player's path (SDL events ->
// sdl::Input -> the game's input state and the UI focus), and an autopilot that drives through
// them.
//
// Steps (window runs only; a headless run fails them and says so):
//   {"key": "Up", "down": true}   one key down (false: up); without "down", down and up at once.
//                                 Key names as SDL spells them: "Up", "Left", "Return", "Tab"...
//   {"key": "Tab", "until_focused": "Canvas/Play", "presses": 20}
//                                 presses it, a frame each, until the UI focus is on that object
//                                 (fails after `presses`, default 20)
//   {"gamepad": "attach"}         plugs in the virtual gamepad; "detach" pulls it out
//   {"pad": {"left_x": -0.5, "right_trigger": 1, "a": true}}
//       sets its axes (left_x, left_y, right_x, right_y: -1..1; left_trigger, right_trigger: 0..1)
//       and buttons (a, b, x, y, back, start, left_shoulder, right_shoulder, dpad_up,
//       dpad_down, dpad_left, dpad_right); what a step leaves out stays as it was
//   {"focused": "Canvas/Play"}    expects the UI focus (moved by keys) on that object
//   {"window": "focus_lost", "paused": true}
//       pushes that window event (focus_lost, focus_gained, minimized, restored, hidden, shown);
//       with "paused", expects the application to be paused (or not) after it. A script run
//       hears only the window events its script pushed, so the desktop cannot change its run.
// Each of the first three runs one frame, so SDL has delivered the events when the next step
// looks. {"autopilot": "keyboard" | "gamepad"} (app/driving_steps.cpp) hands the route-following
// autopilot's decisions to these keys or this pad; a copter is flown with its own keys (W/S nose,
// A/D turn, Up/Down climb) or sticks.

#include "app/runner.h"
#include "platform/physics_copter.h"
#include "platform/physics_vehicle.h"

#include <SDL.h>

#include <set>
#include <string>

namespace md {

class Runtime;

namespace sdl {
class Input;
}

class WindowScriptInput {
 public:
  enum class Autopilot { kOff, kKeyboard, kGamepad };

  // `input` is the window's own, to see the virtual gamepad arrive the way a real one would.
  WindowScriptInput(Uint32 window_id, const sdl::Input& input);
  ~WindowScriptInput();
  WindowScriptInput(const WindowScriptInput&) = delete;
  WindowScriptInput& operator=(const WindowScriptInput&) = delete;

  // The one of the running window script; nullptr in a headless run.
  static WindowScriptInput* Current();

  // Pushes a key event into SDL's queue; false (with `why`) when SDL refuses it.
  bool PushKey(SDL_Keycode key, bool down, std::string* why);
  // Pushes a window event (SDL_WINDOWEVENT_FOCUS_LOST, ...) marked as the script's own.
  bool PushWindowEvent(Uint8 what, std::string* why);
  // True for a window event that PushWindowEvent made.
  static bool IsScripted(const SDL_Event& event);
  bool AttachPad(std::string* why);
  bool DetachPad(std::string* why);
  bool HasPad() const { return pad_ != nullptr; }
  bool PadReachedTheGame() const;
  // Sticks -1..1, triggers 0..1 (clamped).
  void SetPadAxis(SDL_GameControllerAxis axis, float value);
  void SetPadButton(SDL_GameControllerButton button, bool down);

  // Switching mode lets go of what the previous one held.
  void SetAutopilot(Autopilot mode);
  Autopilot autopilot() const { return autopilot_; }
  // Once per frame, before SDL's events are polled: the autopilot's decisions of this frame.
  void BeforeFrame(Runtime& rt);

 private:
  void DriveKeys(const DriveInput& want, float wheels);
  void DrivePad(const DriveInput& want);
  void FlyKeys(const FlightInput& want);
  void FlyPad(const FlightInput& want);
  void HoldKey(SDL_Keycode key, bool down);
  void LetGo();

  Uint32 window_id_;
  const sdl::Input& input_;
  SDL_Joystick* pad_ = nullptr;
  std::set<SDL_Keycode> held_;
  Autopilot autopilot_ = Autopilot::kOff;
  VehicleController* driven_ = nullptr;  // the car the follower's route state belongs to
  RouteFollower follower_;
  FlightFollower flight_;  // the same for a copter
};

// {"autopilot": "keyboard" | "gamepad"}: fails in a headless run and for another name.
StepResult StartInputAutopilot(const std::string& mode);
// {"autopilot": false} and the scripted autopilot: the keys and pad are let go.
void StopInputAutopilot();

}  // namespace md
