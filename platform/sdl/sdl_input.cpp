/*
 * Turns SDL events into the game's input state and into calls on the callbacks that ConnectUi
 * fills in. Keys and pad controls first pass through their bindings, which translate a chosen
 * control back to the default one of its action, so the code behind them knows only the defaults.
 * Mouse and fingers become touches in drawable pixels with y up. Update then works from the state
 * the events left behind, and supplies acceleration and gyro either from a real sensor or from
 * steering.
 */
#include "platform/sdl/sdl_input.h"

#include "platform/log.h"
#include "platform/runtime.h"
#include "platform/ui/automation.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace md::sdl {
namespace {

// Mouse touches use an id no finger gets.
constexpr int kMouseTouch = 0;
constexpr float kMaxTiltRadians = 0.61f;  // 35 degrees: a comfortable wheel turn of a phone
// The keys MapKey knows each driving action by, in DriveAction order.
constexpr std::array<SDL_Scancode, kDriveActionCount> kDefaults{SDL_SCANCODE_W, SDL_SCANCODE_S, SDL_SCANCODE_A,
                                                                SDL_SCANCODE_D, SDL_SCANCODE_SPACE};

// The position of a key event; an event made without one (a synthetic one) goes by its key.
SDL_Scancode PositionOf(const SDL_Keysym& keysym) {
  if (keysym.scancode != SDL_SCANCODE_UNKNOWN) return keysym.scancode;
  // Only the five default driving keys need a position here; other keys stay unknown and MapKey
  // still finds arrows, Escape, Enter and F11 by key code.
  switch (keysym.sym) {
    case SDLK_w: return SDL_SCANCODE_W;
    case SDLK_a: return SDL_SCANCODE_A;
    case SDLK_s: return SDL_SCANCODE_S;
    case SDLK_d: return SDL_SCANCODE_D;
    case SDLK_SPACE: return SDL_SCANCODE_SPACE;
    default: return SDL_SCANCODE_UNKNOWN;
  }
}

// Driving keys go by where they sit (scancodes), so W A S D are the same four keys on an AZERTY
// or a Dvorak keyboard; keys that mean something (arrows, Escape, Enter, F11) go by what they say.
std::optional<md::Key> MapKey(SDL_Scancode code, SDL_Keycode key) {
  switch (code) {
    case SDL_SCANCODE_W: return md::Key::kW;
    case SDL_SCANCODE_A: return md::Key::kA;
    case SDL_SCANCODE_S: return md::Key::kS;
    case SDL_SCANCODE_D: return md::Key::kD;
    case SDL_SCANCODE_SPACE: return md::Key::kSpace;
    default: break;
  }
  // A default key whose action has moved arrives with an unknown position and ends here; W, A, S,
  // D and Space are not listed, so it does nothing.
  switch (key) {
    case SDLK_UP: return md::Key::kUp;
    case SDLK_DOWN: return md::Key::kDown;
    case SDLK_LEFT: return md::Key::kLeft;
    case SDLK_RIGHT: return md::Key::kRight;
    case SDLK_ESCAPE: return md::Key::kEscape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return md::Key::kEnter;
    case SDLK_F11: return md::Key::kF11;
    default: return std::nullopt;
  }
}

// kPadControlNames is in SDL's button order (positions, whatever the pad prints on them), then the
// triggers.
static_assert(SDL_CONTROLLER_BUTTON_A == 0 && SDL_CONTROLLER_BUTTON_X == 2 && SDL_CONTROLLER_BUTTON_TOUCHPAD == 20 &&
              kPadControlNames.size() == static_cast<size_t>(kPadControlCount));
// In DriveAction order, like kDefaults. PadControl turns these into the trigger axes, the left and
// right arrow keys and the west button.
constexpr std::array<int, kDriveActionCount> kPadDefaults{kPadRightTrigger, kPadLeftTrigger,
                                                          SDL_CONTROLLER_BUTTON_DPAD_LEFT,
                                                          SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_CONTROLLER_BUTTON_X};

// Triggers report 0 to 32767; a negative value counts as released.
float Trigger(Sint16 v) { return std::max(0.0f, static_cast<float>(v) / 32767.0f); }

float Stick(Sint16 v) {
  float f = std::max(-1.0f, static_cast<float>(v) / 32767.0f);
  if (std::abs(f) < kStickDeadZone) return 0.0f;
  return (f - std::copysign(kStickDeadZone, f)) / (1.0f - kStickDeadZone);
}

}  // namespace

// Rewrites every entry, so nothing of an earlier binding remains. A name SDL does not know falls
// back to that action's default without stopping the others, and the result is then false.
bool ScancodeBindings::Set(const KeyBindings& bindings) {
  bool all_known = true;
  for (size_t i = 0; i < bound_.size(); ++i) {
    const SDL_Scancode code = SDL_GetScancodeFromName(bindings.keys[i].c_str());
    if (code == SDL_SCANCODE_UNKNOWN) {
      Log::Warn("Input: no key is called \"{}\"; {} stays on {}", bindings.keys[i],
                DriveActionName(static_cast<DriveAction>(i)), SDL_GetScancodeName(kDefaults[i]));
      all_known = false;
    }
    bound_[i] = code == SDL_SCANCODE_UNKNOWN ? kDefaults[i] : code;
  }
  return all_known;
}

SDL_Scancode ScancodeBindings::Resolve(SDL_Scancode code) const {
  for (size_t i = 0; i < bound_.size(); ++i)
    if (bound_[i] == code) return kDefaults[i];
  for (size_t i = 0; i < bound_.size(); ++i)
    if (kDefaults[i] == code) return SDL_SCANCODE_UNKNOWN;  // its action moved to another key
  return code;
}

// An empty name stands for no control, which includes the -1 of ParsePadControl and
// PadControlBindings::Resolve.
std::string_view PadControlName(int control) {
  return control >= 0 && control < kPadControlCount ? kPadControlNames[static_cast<size_t>(control)]
                                                    : std::string_view();
}

// The match is exact, case included; the index found is the control's number, and -1 means no such
// name.
int ParsePadControl(std::string_view name) {
  const auto it = std::find(kPadControlNames.begin(), kPadControlNames.end(), name);
  return it == kPadControlNames.end() ? -1 : static_cast<int>(it - kPadControlNames.begin());
}

// Same rule as for keys: an unknown name leaves its action on the default and makes the result
// false.
bool PadControlBindings::Set(const PadBindings& bindings) {
  bool all_known = true;
  for (size_t i = 0; i < bound_.size(); ++i) {
    const int control = ParsePadControl(bindings.buttons[i]);
    if (control < 0) {
      Log::Warn("Input: no gamepad control is called \"{}\"; {} stays on {}", bindings.buttons[i],
                DriveActionName(static_cast<DriveAction>(i)), PadControlName(kPadDefaults[i]));
      all_known = false;
    }
    bound_[i] = control < 0 ? kPadDefaults[i] : control;
  }
  return all_known;
}

// Works as the key version does, over buttons and triggers alike. With the first action moved from
// the right trigger to a shoulder button, that button gives kPadRightTrigger and the trigger
// itself gives -1, which PadControl ignores.
int PadControlBindings::Resolve(int control) const {
  for (size_t i = 0; i < bound_.size(); ++i)
    if (bound_[i] == control) return kPadDefaults[i];
  for (size_t i = 0; i < bound_.size(); ++i)
    if (kPadDefaults[i] == control) return -1;  // its action moved to another control
  return control;
}

Input::Input() {
  // Face buttons by position: without this, SDL swaps South and East (and West and North) on
  // pads that print their labels the other way round. Set before any pad is opened.
  SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
  if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
  // Touches arrive as touches; the mouse copies SDL would make of them would tap twice.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  // The other direction as well: the mouse cases in Handle begin a touch themselves, so finger
  // events made from the mouse would double it.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // Delivers Android's back button as an SDLK_AC_BACK key event, which Key turns into PressBack.
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  // Takes the first gamepad that opens; one is used at a time.
  for (int i = 0; i < SDL_NumJoysticks() && !controller_; ++i) OpenController(i);
  if (!SDL_WasInit(SDL_INIT_SENSOR)) SDL_InitSubSystem(SDL_INIT_SENSOR);
  // Keeps the first sensor of each kind. Without an accelerometer, Update makes up the tilt from
  // steering.
  for (int i = 0; i < SDL_NumSensors(); ++i) {
    const SDL_SensorType type = SDL_SensorGetDeviceType(i);
    if (type == SDL_SENSOR_ACCEL && !accelerometer_) accelerometer_ = SDL_SensorOpen(i);
    if (type == SDL_SENSOR_GYRO && !gyro_) gyro_ = SDL_SensorOpen(i);
  }
  if (accelerometer_) Log::Info("Input: accelerometer \"{}\" steers the tilt modes", SDL_SensorGetName(accelerometer_));
}

Input::~Input() {
  // The pad and the sensors have to be closed before their subsystems shut down.
  if (controller_) SDL_GameControllerClose(controller_);
  if (accelerometer_) SDL_SensorClose(accelerometer_);
  if (gyro_) SDL_SensorClose(gyro_);
  SDL_QuitSubSystem(SDL_INIT_SENSOR);
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

int Input::LoadMappings(const std::string& path) {
  const int added = SDL_GameControllerAddMappingsFromFile(path.c_str());
  if (added < 0) return -1;
  Log::Info("Input: {} gamepad mappings from {}", added, path);
  // A joystick that SDL did not recognise as a gamepad before may be one under the new mappings,
  // so look again if none is open.
  for (int i = 0; i < SDL_NumJoysticks() && !controller_; ++i) OpenController(i);
  return added;
}

void Input::SetSizes(int window_w, int window_h, int drawable_w, int drawable_h) {
  // ToPixels divides by the window size, so a size of 0 is raised to 1.
  window_w_ = std::max(window_w, 1);
  window_h_ = std::max(window_h, 1);
  drawable_w_ = std::max(drawable_w, 1);
  drawable_h_ = std::max(drawable_h, 1);
}

// Scales window coordinates to drawable pixels and turns y upwards. In an 800x600 window with a
// 1600x1200 drawable, (100, 50) becomes (200, 1100).
Vec2 Input::ToPixels(float x, float y) const {
  const float sx = static_cast<float>(drawable_w_) / window_w_;
  const float sy = static_cast<float>(drawable_h_) / window_h_;
  return Vec2(x * sx, static_cast<float>(drawable_h_) - y * sy);
}

// SDL gives finger positions as fractions of the window, so its size plays no part: (0.25, 0.25)
// on a 1600x1200 drawable is (400, 900).
Vec2 Input::FingerToPixels(float x, float y) const {
  return Vec2(x * drawable_w_, (1.0f - y) * drawable_h_);
}

// Takes a device index, not an instance id. Callers first check that no pad is open, since
// controller_ is overwritten here. On failure it stays null and a later device can be tried.
void Input::OpenController(int index) {
  if (!SDL_IsGameController(index)) return;
  controller_ = SDL_GameControllerOpen(index);
  if (!controller_) return;
  // Removal events name a pad by its instance id, so that is what is kept for comparison.
  controller_id_ = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller_));
  Log::Info("Input: gamepad \"{}\"", SDL_GameControllerName(controller_) ? SDL_GameControllerName(controller_) : "?");
}

// False when there is no pad or it cannot rumble, which lets the caller tell that nothing
// happened. Strengths are clamped to 0..1 and spread over 16 bits: 0.6 becomes 39321.
bool Input::Rumble(float low, float high, int milliseconds) {
  if (!controller_) return false;
  auto level = [](float v) { return static_cast<Uint16>(std::clamp(v, 0.0f, 1.0f) * 65535.0f); };
  return SDL_GameControllerRumble(controller_, level(low), level(high), static_cast<Uint32>(milliseconds)) == 0;
}

void Input::Key(const SDL_Keysym& keysym, bool down, bool repeat) {
  const SDL_Keycode key = keysym.sym;
  const Uint16 mods = keysym.mod;
  // A screen waiting for a key to bind takes the press whole; releases still go through, so
  // nothing stays held.
  if (down && md::Input::KeyCapture()) {
    // Key repeats during a capture are swallowed but not captured, so a key still held from before
    // cannot bind itself.
    if (!repeat) md::Input::CaptureKey(SDL_GetScancodeName(PositionOf(keysym)));
    return;
  }
  // These actions happen once per press; holding the key down must not toggle fullscreen or
  // confirm again and again.
  if (down && !repeat) {
    switch (key) {
      case SDLK_ESCAPE:
      case SDLK_AC_BACK: md::Input::PressBack(); break;
      case SDLK_F11:
        if (on_fullscreen) on_fullscreen();
        break;
      case SDLK_F12:
        if (on_screenshot) on_screenshot();
        break;
      case SDLK_RETURN:
      case SDLK_KP_ENTER:
        if (on_confirm) on_confirm();
        break;
      default: break;
    }
  }
  // Unlike the actions above, focus moves accept repeats, so a held arrow keeps walking through
  // the menu.
  if (down && on_focus_move) {
    switch (key) {
      case SDLK_UP: on_focus_move(FocusMove::kUp); break;
      case SDLK_DOWN: on_focus_move(FocusMove::kDown); break;
      case SDLK_LEFT: on_focus_move(FocusMove::kLeft); break;
      case SDLK_RIGHT: on_focus_move(FocusMove::kRight); break;
      case SDLK_TAB: on_focus_move((mods & KMOD_SHIFT) ? FocusMove::kPrevious : FocusMove::kNext); break;
      default: break;
    }
  }
  // SDL's text events carry no backspace, so it is fed into the typed text by hand.
  if (down && key == SDLK_BACKSPACE) md::Input::TypeText("\b");  // repeats erase on
  if (repeat) return;
  // Menu keys above went by the raw key; only the game's key state goes through the bindings.
  if (auto k = MapKey(bindings_.Resolve(PositionOf(keysym)), key)) md::Input::SetKey(*k, down);
}

// True means the event was an input event, even if nothing came of it; false leaves it to the
// caller.
bool Input::Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      Key(e.key.keysym, e.type == SDL_KEYDOWN, e.key.repeat != 0);
      return true;
    case SDL_TEXTINPUT:
      md::Input::TypeText(e.text.text);
      return true;
    case SDL_MOUSEMOTION: {
      // Mouse events that SDL derives from a touch are dropped, as the finger cases already handle
      // that touch.
      if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
      const Vec2 p = ToPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
      md::Input::SetMousePosition(p);
      // The pointer position follows each motion, but the touch exists only while the left button
      // is held.
      if (mouse_down_) {
        md::Input::MoveTouch(kMouseTouch, p);
        if (on_pointer_move) on_pointer_move(p);
      }
      return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) return true;
      const bool down = e.type == SDL_MOUSEBUTTONDOWN;
      const Vec2 p = ToPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      md::Input::SetMousePosition(p);
      MouseButton b = MouseButton::kLeft;
      if (e.button.button == SDL_BUTTON_RIGHT) b = MouseButton::kRight;
      else if (e.button.button == SDL_BUTTON_MIDDLE) b = MouseButton::kMiddle;
      else if (e.button.button != SDL_BUTTON_LEFT) return true;
      md::Input::SetMouseButton(b, down);
      if (b == MouseButton::kLeft) {
        // mouse_down_ pairs each BeginTouch with one EndTouch: a second press or a stray release
        // changes nothing.
        if (down && !mouse_down_) {
          mouse_down_ = true;
          md::Input::BeginTouch(kMouseTouch, p);
          if (on_pointer_down) on_pointer_down(p);
        } else if (!down && mouse_down_) {
          mouse_down_ = false;
          md::Input::EndTouch(kMouseTouch);
          if (on_pointer_up) on_pointer_up(p);
        }
      }
      return true;
    }
    case SDL_FINGERDOWN: {
      const Vec2 p = FingerToPixels(e.tfinger.x, e.tfinger.y);
      // SDL's finger ids are replaced by small numbers of our own, kept in fingers_ until the
      // finger lifts.
      const int id = next_finger_id_++;
      // Starts over at 1 and not 0, because 0 is kMouseTouch.
      if (next_finger_id_ > 1000000) next_finger_id_ = 1;
      fingers_[e.tfinger.fingerId] = id;
      md::Input::BeginTouch(id, p);
      // Only one finger drives the UI pointer. Others are plain touches and do not inherit the
      // role when it lifts; the next finger to come down takes it.
      if (!tapping_finger_set_) {
        tapping_finger_ = e.tfinger.fingerId;
        tapping_finger_set_ = true;
        if (on_pointer_down) on_pointer_down(p);
      }
      return true;
    }
    case SDL_FINGERMOTION: {
      auto it = fingers_.find(e.tfinger.fingerId);
      const Vec2 p = FingerToPixels(e.tfinger.x, e.tfinger.y);
      if (it != fingers_.end()) md::Input::MoveTouch(it->second, p);
      if (tapping_finger_set_ && tapping_finger_ == e.tfinger.fingerId && on_pointer_move) on_pointer_move(p);
      return true;
    }
    case SDL_FINGERUP: {
      const Vec2 p = FingerToPixels(e.tfinger.x, e.tfinger.y);
      auto it = fingers_.find(e.tfinger.fingerId);
      if (it != fingers_.end()) {
        // Moves the touch to where the finger left the screen before ending it, so its last
        // position is not the one of an older motion event.
        md::Input::MoveTouch(it->second, p);
        md::Input::EndTouch(it->second);
        fingers_.erase(it);
      }
      if (tapping_finger_set_ && tapping_finger_ == e.tfinger.fingerId) {
        tapping_finger_set_ = false;
        if (on_pointer_up) on_pointer_up(p);
      }
      return true;
    }
    case SDL_CONTROLLERDEVICEADDED:
      // For an added device, which is a device index, as OpenController expects; for a removed one
      // it is the instance id.
      if (!controller_) OpenController(e.cdevice.which);
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (controller_ && e.cdevice.which == controller_id_) {
        SDL_GameControllerClose(controller_);
        controller_ = nullptr;
        // An unplugged pad sends no further releases, so axes and gamepad buttons are reset here;
        // a leftover stick_x_ would keep Update steering.
        for (int a = 0; a < static_cast<int>(GamepadAxis::kCount); ++a) md::Input::SetAxis(static_cast<GamepadAxis>(a), 0.0f);
        for (int b = 0; b < static_cast<int>(GamepadButton::kCount); ++b)
          md::Input::SetGamepadButton(static_cast<GamepadButton>(b), false);
        stick_x_ = 0.0f;
        trigger_pressed_ = {};
      }
      return true;
    case SDL_CONTROLLERAXISMOTION: {
      const float v = Stick(e.caxis.value);
      switch (e.caxis.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
          md::Input::SetAxis(GamepadAxis::kLeftX, v);
          // Kept apart from the axis because Update adds it to the steering keys.
          stick_x_ = v;
          break;
        case SDL_CONTROLLER_AXIS_LEFTY: md::Input::SetAxis(GamepadAxis::kLeftY, v); break;
        case SDL_CONTROLLER_AXIS_RIGHTX: md::Input::SetAxis(GamepadAxis::kRightX, v); break;
        case SDL_CONTROLLER_AXIS_RIGHTY: md::Input::SetAxis(GamepadAxis::kRightY, v); break;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: {
          const bool left = e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT;
          const int control = left ? kPadLeftTrigger : kPadRightTrigger;
          // Remembers which side of half way the trigger was on, so a capture fires only on the
          // crossing: readings of 0.3, 0.6 and 0.8 capture once, at 0.6.
          bool& pressed = trigger_pressed_[left ? 0 : 1];
          const bool was_pressed = pressed;
          pressed = Trigger(e.caxis.value) >= 0.5f;
          // A screen waiting for a control takes a trigger pressed past half way, and meanwhile
          // the trigger drives nothing (so nothing stays held either).
          const bool capture = md::Input::KeyCapture();
          if (capture && pressed && !was_pressed) md::Input::CapturePadButton(PadControlName(control));
          PadControl(pad_bindings_.Resolve(control), capture ? 0.0f : Trigger(e.caxis.value));
          break;
        }
        default: break;
      }
      return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
      const int control = e.cbutton.button;
      // Rejects numbers outside SDL's button range before they are used as controls, where the
      // triggers have numbers too.
      if (control < 0 || control >= SDL_CONTROLLER_BUTTON_MAX) return true;
      // A screen waiting for a control takes the press whole, as it does a key's.
      if (down && md::Input::KeyCapture()) {
        md::Input::CapturePadButton(PadControlName(control));
        return true;
      }
      // The menus' buttons go by position, whatever drives.
      if (down) {
        switch (control) {
          case SDL_CONTROLLER_BUTTON_B:
          case SDL_CONTROLLER_BUTTON_BACK: md::Input::PressBack(); break;
          case SDL_CONTROLLER_BUTTON_A:
            if (on_confirm) on_confirm();
            break;
          case SDL_CONTROLLER_BUTTON_DPAD_UP:
            if (on_focus_move) on_focus_move(FocusMove::kUp);
            break;
          case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            if (on_focus_move) on_focus_move(FocusMove::kDown);
            break;
          case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            if (on_focus_move) on_focus_move(FocusMove::kLeft);
            break;
          case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            if (on_focus_move) on_focus_move(FocusMove::kRight);
            break;
          default: break;
        }
      }
      // A button has no travel, so it counts as 1 or 0; bound in place of a trigger, it gives full
      // pressure at once.
      PadControl(pad_bindings_.Resolve(control), down ? 1.0f : 0.0f);
      return true;
    }
    default: return false;
  }
}

// Takes a control already resolved by the bindings and a value from 0 to 1. The trigger axes keep
// the value as it is, while keys and buttons count as down from 0.5, so a trigger bound to a
// button's action switches at half travel.
void Input::PadControl(int control, float value) {
  const bool down = value >= 0.5f;
  std::optional<GamepadButton> b;
  switch (control) {
    case kPadLeftTrigger: md::Input::SetAxis(GamepadAxis::kLeftTrigger, value); return;
    case kPadRightTrigger: md::Input::SetAxis(GamepadAxis::kRightTrigger, value); return;
    // The D-pad acts as the arrow keys, so its left and right also steer in Update.
    case SDL_CONTROLLER_BUTTON_DPAD_UP: md::Input::SetKey(md::Key::kUp, down); return;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: md::Input::SetKey(md::Key::kDown, down); return;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: md::Input::SetKey(md::Key::kLeft, down); return;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: md::Input::SetKey(md::Key::kRight, down); return;
    case SDL_CONTROLLER_BUTTON_A: b = GamepadButton::kSouth; break;
    case SDL_CONTROLLER_BUTTON_B: b = GamepadButton::kEast; break;
    case SDL_CONTROLLER_BUTTON_X: b = GamepadButton::kWest; break;
    case SDL_CONTROLLER_BUTTON_Y: b = GamepadButton::kNorth; break;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: b = GamepadButton::kLeftShoulder; break;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: b = GamepadButton::kRightShoulder; break;
    case SDL_CONTROLLER_BUTTON_START: b = GamepadButton::kStart; break;
    case SDL_CONTROLLER_BUTTON_BACK: b = GamepadButton::kBack; break;
    default: return;  // none, or a control the game reads only through a binding
  }
  // b is set on every path that gets here; the other cases have returned.
  md::Input::SetGamepadButton(*b, down);
}

// Call once per frame after the events, with the frame time in seconds. A working accelerometer
// decides alone; without one, or when its reading fails, the tilt is simulated from the stick and
// keys.
void Input::Update(float dt) {
  if (accelerometer_) {
    // A real device: SDL gives m/s^2 on the device's axes (x right, y up the screen, z out of it).
    float a[3] = {0, 0, 0}, w[3] = {0, 0, 0};
    if (SDL_SensorGetData(accelerometer_, a, 3) == 0) {
      // Dividing by standard gravity gives units of g. A phone lying face up reads about (0, 0,
      // 9.81), which becomes (0, 0, -1).
      const Vec3 g = -Vec3(a[0], a[1], a[2]) / SDL_STANDARD_GRAVITY;  // the reading is the push against gravity
      // Without a gyro, w stays zero and the rotation rate is reported as none.
      if (gyro_) SDL_SensorGetData(gyro_, w, 3);
      md::Input::SetAcceleration(g);
      // The attitude turns lying flat into the measured gravity (none in free fall).
      const Quat attitude = glm::length(g) > 1e-3f ? Quat(Vec3(0, 0, -1), glm::normalize(g)) : Quat(1, 0, 0, 0);
      md::Input::SetGyro(Vec3(w[0], w[1], w[2]), attitude, g);
      return;
    }
  }
  // Stick and keys add up, so left and right held together cancel out; the clamp below keeps stick
  // plus key within full steer.
  float steer = stick_x_;
  if (md::Input::GetKey(md::Key::kLeft) || md::Input::GetKey(md::Key::kA)) steer -= 1.0f;
  if (md::Input::GetKey(md::Key::kRight) || md::Input::GetKey(md::Key::kD)) steer += 1.0f;
  steer = std::clamp(steer, -1.0f, 1.0f);
  // The phone turns like a wheel: eased, never jumping.
  const float before = tilt_;
  // Covers part of the remaining distance each frame. At 60 frames a second that is a tenth, so
  // full steer from rest gives 0.1, then 0.19. The min stops a frame longer than a sixth of a
  // second from overshooting.
  tilt_ += (steer - tilt_) * std::min(1.0f, dt * 6.0f);
  // At full tilt the angle is 0.61, which makes gravity about (0.57, 0, -0.82).
  const float angle = tilt_ * kMaxTiltRadians;
  // Lying flat reads (0, 0, -1); tilting about the screen's up axis moves gravity into x.
  const Vec3 gravity(std::sin(angle), 0.0f, -std::cos(angle));
  md::Input::SetAcceleration(gravity);
  // The turn rate in radians per second, from this frame's change of tilt: a step of 0.1 in 1/60 s
  // is 0.1 * 0.61 * 60 = 3.66. A frame of zero length reports no turning instead of dividing by
  // zero.
  const float rate = dt > 0.0f ? (tilt_ - before) * kMaxTiltRadians / dt : 0.0f;
  md::Input::SetGyro(Vec3(0.0f, rate, 0.0f), glm::angleAxis(angle, Vec3(0, 1, 0)), gravity);
}

// The callbacks hold references to input and rt, so both must outlive their use. The drawable
// height is read at each call and so follows a resize: at a height of 1200, y 1100 becomes 100.
void ConnectUi(Input& input, Runtime& rt) {
  // The UI wants screen points with y down; input positions have y up.
  auto to_ui = [&input](Vec2 p) { return Vec2(p.x, static_cast<float>(input.drawable_height()) - p.y); };
  input.on_pointer_down = [&rt, to_ui](Vec2 p) {
    UiFocus::PointerUsed(rt);
    ui::PointerDown(rt, to_ui(p));
  };
  input.on_pointer_move = [&rt, to_ui](Vec2 p) { ui::PointerMove(rt, to_ui(p)); };
  input.on_pointer_up = [&rt, to_ui](Vec2 p) { ui::PointerUp(rt, to_ui(p)); };
  input.on_focus_move = [&rt](FocusMove m) { UiFocus::Move(rt, m); };
  input.on_confirm = [&rt] { UiFocus::Confirm(rt); };
}

}  // namespace md::sdl
