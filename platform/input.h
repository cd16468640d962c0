#pragma once
// Input as game code sees it: the back key, touches, mouse, keyboard, gamepad and the motion
// sensors.
//
// The input state belongs to the running runtime and goes with it (while none runs, reads see
// nothing pressed and writes are dropped). Whatever produces input writes it through the Set/
// Press/Touch calls below: the window backend from its events, the automation runner from its
// script, tests directly. Game code only reads.
//
// Frames. Input written between two EndFrame calls belongs to the next Runtime::Frame. The main
// loop is, in this order:
//     backend events (or script steps) -> Runtime::Frame -> Input::EndFrame
// So "this frame" edges (GetKeyDown, GetKeyUp, BackPressed, touch phases began/ended) are seen by
// every hook of exactly one frame. EndFrame then clears the edges, zeroes touch
// movement, turns began/moved touches stationary and drops ended or canceled touches. A key
// pressed and released before a frame runs still reports GetKeyDown (and GetKeyUp) in that frame,
// so a quick tap is never lost.
//
// Bad input from a script (an unknown touch id, an id already down) is refused with a logged
// warning and `false`; it never changes the state.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace md {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Quat = glm::quat;

// Enough keys to drive and to leave screens.
enum class Key { kUp, kDown, kLeft, kRight, kW, kA, kS, kD, kSpace, kEscape, kEnter, kF11, kCount };
// "up", "down", "left", "right", "w", "a", "s", "d", "space", "escape", "enter", "f11".
std::string_view KeyName(Key key);
std::optional<Key> ParseKey(std::string_view name);

enum class MouseButton { kLeft, kRight, kMiddle, kCount };

// A gamepad in the abstract: sticks run -1..1 (right and down positive), triggers 0..1.
enum class GamepadAxis { kLeftX, kLeftY, kRightX, kRightY, kLeftTrigger, kRightTrigger, kCount };
// Face buttons by position, so no gamepad family's labels are assumed.
enum class GamepadButton {
  kSouth, kEast, kWest, kNorth, kLeftShoulder, kRightShoulder, kStart, kBack, kCount
};

enum class TouchPhase { kBegan, kMoved, kStationary, kEnded, kCanceled };
std::string_view TouchPhaseName(TouchPhase phase);

struct Touch {
  int id = -1;                  // stays the same for the life of the finger on the screen
  TouchPhase phase = TouchPhase::kCanceled;
  Vec2 position{0.0f};          // screen pixels, origin bottom left
  Vec2 delta{0.0f};             // movement since the previous frame
};

class Input {
 public:
  // --- reading (game code) -------------------------------------------------------------------
  static bool GetKey(Key key);       // held
  static bool GetKeyDown(Key key);   // went down this frame
  static bool GetKeyUp(Key key);     // went up this frame
  // The device back key (Escape on a desktop keyboard, mapped by the window backend).
  static bool BackPressed();
  // Text typed this frame (UTF-8, in the order it came, from the keyboard or the phone's on-screen
  // one); each '\b' in it is one press of the key that erases the character before it.
  static std::string_view TypedText();
  // Key capture, for a screen that binds a key to an action: while it is on, the window backend
  // hands every key press here whole (no back key, no focus move, no driving), by its physical
  // name as a US keyboard prints it ("Q", "Left Shift"); CapturedKey is this frame's first one,
  // empty when none. Gamepad presses go the same way, by the names of platform/key_bindings.h
  // ("West", "Left trigger"): CapturedPadButton.
  static void SetKeyCapture(bool on);
  static bool KeyCapture();
  static std::string_view CapturedKey();
  static std::string_view CapturedPadButton();

  // Touches of this frame in the order they began, including those that ended this frame.
  static int TouchCount();
  // Out of range: a canceled touch with id -1 (and a logged warning).
  static Touch GetTouch(int index);

  static Vec2 MousePosition();
  static bool GetMouseButton(MouseButton button);
  static bool GetMouseButtonDown(MouseButton button);
  static bool GetMouseButtonUp(MouseButton button);

  static float GetAxis(GamepadAxis axis);
  static bool GetGamepadButton(GamepadButton button);
  static bool GetGamepadButtonDown(GamepadButton button);

  // Accelerometer in units of gravity, device axes (x right, y up the screen, z out of it).
  // A phone lying flat face up reads (0, 0, -1), which is also the default.
  static Vec3 Acceleration();
  // The gyroscope is off until a component switches it on; while off it reads zero rotation and
  // an identity attitude.
  static bool GyroEnabled();
  static void SetGyroEnabled(bool enabled);
  // Turn the sensor readings with the screen orientation (recorded; the device applies it).
  static void SetSensorCompensation(bool enabled);
  static bool SensorCompensation();
  static Vec3 GyroRotationRate();    // unbiased, radians per second
  static Quat GyroAttitude();
  static Vec3 GyroGravity();

  // --- writing (backends, the automation runner, tests) -------------------------------------
  static void SetKey(Key key, bool down);
  static void PressBack();
  // This frame's back press was taken (by the topmost dialog): later readers see none.
  static void ConsumeBack();
  // A key press taken by the capture (the backend, or a test); the first of a frame counts.
  static void CaptureKey(std::string_view physical_name);
  static void CapturePadButton(std::string_view name);
  // Appends typed text for this frame ("\b" for an erase).
  static void TypeText(std::string_view utf8);
  // Touch ids are chosen by the writer; false when the id is already down / not down.
  static bool BeginTouch(int id, Vec2 position);
  static bool MoveTouch(int id, Vec2 position);
  static bool EndTouch(int id);
  static bool CancelTouch(int id);
  static void SetMousePosition(Vec2 position);
  static void SetMouseButton(MouseButton button, bool down);
  // Clamped to the axis range; a value that is not a number reads as 0.
  static void SetAxis(GamepadAxis axis, float value);
  static void SetGamepadButton(GamepadButton button, bool down);
  static void SetAcceleration(Vec3 g);
  static void SetGyro(Vec3 rotation_rate, Quat attitude, Vec3 gravity);

  // The main loop calls this after each Runtime::Frame (see the top of this file).
  static void EndFrame();
  // Back to nothing pressed, no touches, sensors at rest, gyroscope off.
  static void Reset();
};

}  // namespace md
