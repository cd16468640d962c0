#include "app/window_steps.h"

#include "platform/log.h"
#include "platform/render/ui_focus.h"
#include "platform/runtime.h"
#include "platform/sdl/sdl_input.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace md {
namespace {

using Json = nlohmann::json;

WindowScriptInput* g_current = nullptr;

constexpr const char* kPadName = "Mission Drive script pad";
constexpr const char* kNeedsWindow = "needs a window run (leave out --headless)";

// Keyboard steering: press a key once the wheels are this far short of the autopilot's wish,
// let go once they are there, so a steady curve is a slow rhythm of taps, not a flutter.
constexpr float kSteerBand = 0.15f;
// Throttle and brake are keys too: on above the first figure, off below the second.
constexpr float kThrottleOn = 0.4f, kThrottleOff = 0.2f;
constexpr float kBrakeOn = 0.2f, kBrakeOff = 0.05f;

constexpr std::array<std::pair<const char*, SDL_GameControllerAxis>, 6> kAxes{{
    {"left_x", SDL_CONTROLLER_AXIS_LEFTX},
    {"left_y", SDL_CONTROLLER_AXIS_LEFTY},
    {"right_x", SDL_CONTROLLER_AXIS_RIGHTX},
    {"right_y", SDL_CONTROLLER_AXIS_RIGHTY},
    {"left_trigger", SDL_CONTROLLER_AXIS_TRIGGERLEFT},
    {"right_trigger", SDL_CONTROLLER_AXIS_TRIGGERRIGHT},
}};

constexpr std::array<std::pair<const char*, SDL_GameControllerButton>, 12> kButtons{{
    {"a", SDL_CONTROLLER_BUTTON_A},
    {"b", SDL_CONTROLLER_BUTTON_B},
    {"x", SDL_CONTROLLER_BUTTON_X},
    {"y", SDL_CONTROLLER_BUTTON_Y},
    {"back", SDL_CONTROLLER_BUTTON_BACK},
    {"start", SDL_CONTROLLER_BUTTON_START},
    {"left_shoulder", SDL_CONTROLLER_BUTTON_LEFTSHOULDER},
    {"right_shoulder", SDL_CONTROLLER_BUTTON_RIGHTSHOULDER},
    {"dpad_up", SDL_CONTROLLER_BUTTON_DPAD_UP},
    {"dpad_down", SDL_CONTROLLER_BUTTON_DPAD_DOWN},
    {"dpad_left", SDL_CONTROLLER_BUTTON_DPAD_LEFT},
    {"dpad_right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
}};

bool IsTrigger(SDL_GameControllerAxis a) {
  return a == SDL_CONTROLLER_AXIS_TRIGGERLEFT || a == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
}

// The player's car: the live vehicle that reads the player's input.
VehicleController* PlayerVehicle(Runtime& rt) {
  for (VehicleController* v : rt.FindObjectsOfType<VehicleController>()) {
    if (v->playerInput && v->IsActiveAndEnabled()) return v;
  }
  return nullptr;
}

// A stick value whose reading, after the game's dead zone, is `v` again: the autopilot's thumb
// pushes past the dead zone the way a player's does.
float StickPast(float v) {
  if (std::abs(v) < 1e-3f) return 0.0f;
  return std::copysign(sdl::kStickDeadZone + std::abs(v) * (1.0f - sdl::kStickDeadZone), v);
}

// --- steps -------------------------------------------------------------------------------------

StepResult StepKey(Runner& r, const Json& step) {
  WindowScriptInput* in = WindowScriptInput::Current();
  if (!in) return {false, std::string("key ") + kNeedsWindow};
  if (!step["key"].is_string()) return {false, "key takes an SDL key name (\"Up\", \"Return\", ...)"};
  const std::string name = step["key"].get<std::string>();
  const SDL_Keycode key = SDL_GetKeyFromName(name.c_str());
  if (key == SDLK_UNKNOWN) return {false, "key: SDL knows no key \"" + name + "\""};
  if (step.contains("down") && !step["down"].is_boolean()) return {false, "key: down must be true or false"};
  std::string why;
  bool ok = true;
  if (!step.contains("down")) {
    ok = in->PushKey(key, true, &why) && in->PushKey(key, false, &why);
  } else {
    ok = in->PushKey(key, step["down"].get<bool>(), &why);
  }
  if (!ok) return {false, "key " + name + ": " + why};
  r.AdvanceFrame();
  const char* what = !step.contains("down") ? " pressed" : step["down"].get<bool>() ? " down" : " up";
  return {true, "key " + name + what};
}

StepResult StepGamepad(Runner& r, const Json& step) {
  WindowScriptInput* in = WindowScriptInput::Current();
  if (!in) return {false, std::string("gamepad ") + kNeedsWindow};
  const Json& v = step["gamepad"];
  std::string why;
  if (v == "attach") {
    if (!in->AttachPad(&why)) return {false, "gamepad: " + why};
    r.AdvanceFrame();
    if (!in->PadReachedTheGame()) {
      return {false, "gamepad: the virtual pad is attached but the game did not take it as its game "
                     "controller (is another one plugged in?)"};
    }
    return {true, std::string("gamepad attached: \"") + kPadName + "\""};
  }
  if (v == "detach") {
    if (!in->DetachPad(&why)) return {false, "gamepad: " + why};
    r.AdvanceFrame();
    return {true, "gamepad detached"};
  }
  return {false, "gamepad takes \"attach\" or \"detach\""};
}

StepResult StepPad(Runner& r, const Json& step) {
  WindowScriptInput* in = WindowScriptInput::Current();
  if (!in) return {false, std::string("pad ") + kNeedsWindow};
  if (!in->HasPad()) return {false, "pad: no gamepad attached (step {\"gamepad\": \"attach\"} first)"};
  const Json& p = step["pad"];
  if (!p.is_object()) return {false, "pad takes {\"left_x\": -1..1, \"right_trigger\": 0..1, \"a\": true, ...}"};
  // Check everything first, so a bad step moves nothing.
  for (const auto& [key, value] : p.items()) {
    const bool axis = std::any_of(kAxes.begin(), kAxes.end(), [&](const auto& a) { return key == a.first; });
    const bool button =
        std::any_of(kButtons.begin(), kButtons.end(), [&](const auto& b) { return key == b.first; });
    if (!axis && !button) return {false, "pad: no axis or button \"" + key + "\""};
    if (axis && !value.is_number()) return {false, "pad: " + key + " must be a number"};
    if (button && !value.is_boolean()) return {false, "pad: " + key + " must be true or false"};
  }
  for (const auto& [name, axis] : kAxes) {
    if (p.contains(name)) in->SetPadAxis(axis, p[name].get<float>());
  }
  for (const auto& [name, button] : kButtons) {
    if (p.contains(name)) in->SetPadButton(button, p[name].get<bool>());
  }
  r.AdvanceFrame();
  return {true, "pad " + p.dump()};
}

StepResult StepFocused(Runner& r, const Json& step) {
  if (!step["focused"].is_string()) return {false, "focused takes an object path or name"};
  const std::string path = step["focused"].get<std::string>();
  std::string error;
  GameObject* want = r.game().runtime().Find(path, &error);
  if (!want) return {false, "focused: " + error};
  GameObject* has = UiFocus::Focused(r.game().runtime());
  if (has != want) {
    return {false, "expected the focus on " + want->Path() + ", it is " +
                       (has ? "on " + has->Path() : std::string("on nothing"))};
  }
  return {true, "the focus is on " + want->Path()};
}

[[maybe_unused]] const bool kRegistered = [] {
  Runner::AddStep("key", StepKey);
  Runner::AddStep("gamepad", StepGamepad);
  Runner::AddStep("pad", StepPad);
  Runner::AddStep("focused", StepFocused);
  return true;
}();

}  // namespace

// --- WindowScriptInput ---------------------------------------------------------------------------

WindowScriptInput::WindowScriptInput(Uint32 window_id, const sdl::Input& input)
    : window_id_(window_id), input_(input) {
  g_current = this;
}

WindowScriptInput::~WindowScriptInput() {
  LetGo();
  std::string why;
  DetachPad(&why);
  if (g_current == this) g_current = nullptr;
}

WindowScriptInput* WindowScriptInput::Current() { return g_current; }

bool WindowScriptInput::PushKey(SDL_Keycode key, bool down, std::string* why) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.timestamp = SDL_GetTicks();
  e.key.windowID = window_id_;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = 0;
  e.key.keysym.sym = key;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
  e.key.keysym.mod = KMOD_NONE;
  const int pushed = SDL_PushEvent(&e);
  if (pushed < 0) *why = std::string("SDL refused the event: ") + SDL_GetError();
  else if (pushed == 0) *why = "an event filter dropped the event";
  else if (down) held_.insert(key);
  else held_.erase(key);
  return pushed == 1;
}

bool WindowScriptInput::AttachPad(std::string* why) {
  if (pad_) {
    *why = "the virtual gamepad is attached already";
    return false;
  }
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;  // SDL gives it a standard mapping
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = kPadName;
  const int index = SDL_JoystickAttachVirtualEx(&desc);
  if (index < 0) {
    *why = std::string("SDL cannot attach a virtual gamepad: ") + SDL_GetError();
    return false;
  }
  pad_ = SDL_JoystickOpen(index);
  if (!pad_) {
    *why = std::string("SDL cannot open the virtual gamepad: ") + SDL_GetError();
    SDL_JoystickDetachVirtual(index);
    return false;
  }
  // A virtual axis starts at its middle, which for a trigger is half pressed.
  SetPadAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0.0f);
  SetPadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.0f);
  return true;
}

bool WindowScriptInput::DetachPad(std::string* why) {
  if (!pad_) {
    *why = "no virtual gamepad is attached";
    return false;
  }
  if (autopilot_ == Autopilot::kGamepad) SetAutopilot(Autopilot::kOff);
  const SDL_JoystickID id = SDL_JoystickInstanceID(pad_);
  SDL_JoystickClose(pad_);
  pad_ = nullptr;
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (SDL_JoystickGetDeviceInstanceID(i) == id) return SDL_JoystickDetachVirtual(i) == 0;
  }
  return true;
}

bool WindowScriptInput::PadReachedTheGame() const { return pad_ && input_.HasGamepad(); }

void WindowScriptInput::SetPadAxis(SDL_GameControllerAxis axis, float value) {
  if (!pad_) return;
  if (!std::isfinite(value)) value = 0.0f;
  double raw = 0.0;
  if (IsTrigger(axis)) {
    // Triggers span the whole axis: at rest it reads its minimum.
    raw = SDL_JOYSTICK_AXIS_MIN + std::clamp(value, 0.0f, 1.0f) * 65535.0;
  } else {
    raw = std::clamp(value, -1.0f, 1.0f) * 32767.0;
  }
  SDL_JoystickSetVirtualAxis(pad_, axis, static_cast<Sint16>(std::lround(raw)));
}

void WindowScriptInput::SetPadButton(SDL_GameControllerButton button, bool down) {
  if (pad_) SDL_JoystickSetVirtualButton(pad_, button, down ? SDL_PRESSED : SDL_RELEASED);
}

void WindowScriptInput::HoldKey(SDL_Keycode key, bool down) {
  if (held_.contains(key) == down) return;
  std::string why;
  if (!PushKey(key, down, &why)) Log::Warn("autopilot: key {}: {}", SDL_GetKeyName(key), why);
}

void WindowScriptInput::LetGo() {
  const std::set<SDL_Keycode> keys = held_;
  for (SDL_Keycode k : keys) HoldKey(k, false);
  if (pad_) {
    for (const auto& [name, axis] : kAxes) SetPadAxis(axis, 0.0f);
    for (const auto& [name, button] : kButtons) SetPadButton(button, false);
  }
}

void WindowScriptInput::SetAutopilot(Autopilot mode) {
  if (mode == autopilot_) return;
  LetGo();
  autopilot_ = mode;
  driven_ = nullptr;
}

void WindowScriptInput::BeforeFrame(Runtime& rt) {
  if (autopilot_ == Autopilot::kOff) return;
  VehicleController* car = PlayerVehicle(rt);
  DrivingRoute* route = rt.FindObjectOfType<DrivingRoute>();
  if (!car || !route) {
    // Between missions (a results screen, a loading screen): hands off the keys.
    if (driven_) LetGo();
    driven_ = nullptr;
    return;
  }
  if (car != driven_) {
    follower_ = RouteFollower{};
    driven_ = car;
  }
  const DriveInput want = follower_.Next(*car, *route);
  if (autopilot_ == Autopilot::kKeyboard) DriveKeys(want, car->steerAngle());
  else DrivePad(want);
}

void WindowScriptInput::DriveKeys(const DriveInput& want, float wheels) {
  const float short_by = want.steer - wheels;
  bool right = held_.contains(SDLK_RIGHT), left = held_.contains(SDLK_LEFT);
  if (right) right = short_by > 0.0f;
  else right = short_by > kSteerBand;
  if (left) left = short_by < 0.0f;
  else left = short_by < -kSteerBand;
  bool up = held_.contains(SDLK_UP), down = held_.contains(SDLK_DOWN);
  up = up ? want.throttle > kThrottleOff : want.throttle > kThrottleOn;
  down = down ? want.brake > kBrakeOff : want.brake > kBrakeOn;
  if (down) up = false;
  // Releases go first, so two keys of one pair are never held together.
  if (!right) HoldKey(SDLK_RIGHT, false);
  if (!left) HoldKey(SDLK_LEFT, false);
  if (!up) HoldKey(SDLK_UP, false);
  if (!down) HoldKey(SDLK_DOWN, false);
  if (right) HoldKey(SDLK_RIGHT, true);
  if (left) HoldKey(SDLK_LEFT, true);
  if (up) HoldKey(SDLK_UP, true);
  if (down) HoldKey(SDLK_DOWN, true);
  HoldKey(SDLK_SPACE, want.handbrake);
}

void WindowScriptInput::DrivePad(const DriveInput& want) {
  if (!pad_) return;
  SetPadAxis(SDL_CONTROLLER_AXIS_LEFTX, StickPast(want.steer));
  SetPadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, want.throttle);
  SetPadAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, want.brake);
  // The handbrake is the south button, which also confirms a focused button: press it only
  // while the autopilot asks for it.
  SetPadButton(SDL_CONTROLLER_BUTTON_A, want.handbrake);
}

StepResult StartInputAutopilot(const std::string& mode) {
  WindowScriptInput* in = WindowScriptInput::Current();
  if (mode != "keyboard" && mode != "gamepad") {
    return {false, "autopilot takes true, false, \"keyboard\" or \"gamepad\""};
  }
  if (!in) return {false, "autopilot \"" + mode + "\" " + kNeedsWindow};
  if (mode == "gamepad" && !in->HasPad()) {
    return {false, "autopilot \"gamepad\": no gamepad attached (step {\"gamepad\": \"attach\"} first)"};
  }
  // The vehicle's own autopilot would outrank the player's input.
  VehicleController::SetAutopilot(false);
  in->SetAutopilot(mode == "keyboard" ? WindowScriptInput::Autopilot::kKeyboard
                                      : WindowScriptInput::Autopilot::kGamepad);
  return {true, "autopilot through the " + mode};
}

void StopInputAutopilot() {
  if (WindowScriptInput* in = WindowScriptInput::Current()) in->SetAutopilot(WindowScriptInput::Autopilot::kOff);
}

}  // namespace md
