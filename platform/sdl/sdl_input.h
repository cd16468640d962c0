#pragma once
// Turns SDL events into the game's input state (platform/input.h) and into pointer and focus
// actions for the UI.
//
//   keyboard   arrows and W A S D (by position: the same keys on any layout, and the player's own
//              choice through SetBindings), Space, Enter, Escape (the back key), F11 (fullscreen),
//              F12 (screenshot); Tab / Shift+Tab move the UI focus too; typed text and
//              Backspace for text fields
//   mouse      position and buttons; the left button also acts as touch 0, so a desktop plays
//              like a phone (drag to orbit, click to tap)
//   touch      every finger with its phase and movement; the first finger taps
//   gamepad    sticks and triggers as axes, face buttons by position; East is the back key,
//              South confirms the focused button, the d-pad moves the focus and steers like
//              the arrows; the driving controls are the player's choice (SetPadBindings);
//              rumble for vibration
//   tilt       a device with an accelerometer (a phone, a tablet, some laptops) tilts for real,
//              through SDL's sensors; elsewhere steering (A/D, arrows, left stick) also tilts
//              the simulated phone, so gyroscope and accelerometer steering can be played at a desk
// Positions are drawable pixels with the origin at the bottom left, like the UI's.

#include "platform/input.h"
#include "platform/key_bindings.h"
#include "platform/render/ui_focus.h"

#include <SDL.h>

#include <array>
#include <functional>
#include <string>
#include <map>

namespace md {
class Runtime;
}

namespace md::sdl {

// The player's driving keys as scancodes: a key of the player's choice counts as the default key
// of its action, and a default key whose action moved elsewhere drives nothing.
class ScancodeBindings {
 public:
  // Unknown key names keep their action's default; false when one was unknown.
  bool Set(const KeyBindings& bindings);
  SDL_Scancode Resolve(SDL_Scancode code) const;

 private:
  std::array<SDL_Scancode, kDriveActionCount> bound_{SDL_SCANCODE_W, SDL_SCANCODE_S, SDL_SCANCODE_A, SDL_SCANCODE_D,
                                                     SDL_SCANCODE_SPACE};
};

// A gamepad control: SDL's button numbers, then the two triggers.
inline constexpr int kPadLeftTrigger = SDL_CONTROLLER_BUTTON_MAX;
inline constexpr int kPadRightTrigger = SDL_CONTROLLER_BUTTON_MAX + 1;
inline constexpr int kPadControlCount = SDL_CONTROLLER_BUTTON_MAX + 2;
// The control's name as PadBindings stores it ("West", "Left trigger"); -1 for an unknown name.
std::string_view PadControlName(int control);
int ParsePadControl(std::string_view name);

// The player's gamepad controls for the driving actions, as ScancodeBindings does for keys: a
// chosen control counts as its action's default one, and a default control whose action moved
// elsewhere drives nothing (the menus still hear it: South, East, Back and the d-pad keep their
// menu work by position).
class PadControlBindings {
 public:
  // Unknown names keep their action's default; false when one was unknown.
  bool Set(const PadBindings& bindings);
  // The control to drive as; -1 for none.
  int Resolve(int control) const;

 private:
  std::array<int, kDriveActionCount> bound_{kPadRightTrigger, kPadLeftTrigger, SDL_CONTROLLER_BUTTON_DPAD_LEFT,
                                            SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_CONTROLLER_BUTTON_X};
};

// Stick readings inside this are rest; beyond it they are scaled to run from 0 again.
inline constexpr float kStickDeadZone = 0.15f;

class Input {
 public:
  Input();
  ~Input();
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // Window size (event units) and drawable size (pixels), for converting positions.
  void SetSizes(int window_w, int window_h, int drawable_w, int drawable_h);
  // Feeds one event; false when it was none of input's business.
  bool Handle(const SDL_Event& event);
  // Once per frame before the game's frame: tilt emulation.
  void Update(float dt);

  // Rumbles the open gamepad; false when there is none or it cannot rumble.
  bool Rumble(float low, float high, int milliseconds);
  bool HasGamepad() const { return controller_ != nullptr; }
  // Adds the gamepad mappings of an SDL mappings file (the format of SDL's own database, which
  // is always known) and opens a gamepad it makes known; the count added, -1 when unreadable.
  int LoadMappings(const std::string& path);
  // True when the tilt comes from a real accelerometer.
  bool HasAccelerometer() const { return accelerometer_ != nullptr; }
  // The driving keys from now on.
  void SetBindings(const KeyBindings& bindings) { bindings_.Set(bindings); }
  // The driving controls of the gamepad from now on.
  void SetPadBindings(const PadBindings& bindings) { pad_bindings_.Set(bindings); }

  std::function<void(Vec2)> on_pointer_down;  // a tap starts here
  std::function<void(Vec2)> on_pointer_move;  // while it is held
  std::function<void(Vec2)> on_pointer_up;    // ... and ends here
  std::function<void(FocusMove)> on_focus_move;
  std::function<void()> on_confirm;
  std::function<void()> on_fullscreen;
  std::function<void()> on_screenshot;

  // The simulated tilt, -1..1 (full left to full right).
  float tilt() const { return tilt_; }
  int drawable_height() const { return drawable_h_; }

 private:
  Vec2 ToPixels(float x, float y) const;         // window units, origin top left
  Vec2 FingerToPixels(float x, float y) const;   // normalised 0..1, origin top left
  void Key(const SDL_Keysym& keysym, bool down, bool repeat);
  void OpenController(int index);
  // One gamepad control (a button, or a trigger from 0 to 1) as the game sees it.
  void PadControl(int control, float value);

  int window_w_ = 1280, window_h_ = 720, drawable_w_ = 1280, drawable_h_ = 720;
  std::map<SDL_FingerID, int> fingers_;
  int next_finger_id_ = 1;
  SDL_FingerID tapping_finger_ = 0;
  bool tapping_finger_set_ = false;
  bool mouse_down_ = false;
  SDL_GameController* controller_ = nullptr;
  SDL_JoystickID controller_id_ = -1;
  float stick_x_ = 0.0f;
  float tilt_ = 0.0f;
  ScancodeBindings bindings_;
  PadControlBindings pad_bindings_;
  std::array<bool, 2> trigger_pressed_{};  // past half way, for binding a trigger by pressing it
  SDL_Sensor* accelerometer_ = nullptr;
  SDL_Sensor* gyro_ = nullptr;
};

// Routes the pointer (mouse or first finger) into the runtime's UI pointer calls, and keys and
// gamepad into the UI focus, for the runtime `rt`.
void ConnectUi(Input& input, Runtime& rt);

}  // namespace md::sdl
