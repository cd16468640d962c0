/*
 * Turns the steps of a script into synthetic SDL input for a run in a window, and can steer the
 * player's vehicle through that same input. The steps that send input check their JSON first, push
 * events or move the virtual pad through the current WindowScriptInput, and advance a frame so
 * that the game hears them before the result is judged. They reach that object through a global
 * pointer which its constructor sets, and fail with a message when there is none. With the
 * autopilot on, BeforeFrame runs ahead of each frame's event polling, asks a follower for the
 * wanted controls and turns them into held keys or stick positions.
 */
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

// Not owned. The steps are plain functions registered before a run exists, so this is how they
// find the run's input; null means there is no window run.
WindowScriptInput* g_current = nullptr;

constexpr const char* kPadName = "Mission Drive script pad";
// SDL leaves data1 of focus, show and minimise events unused; the script marks its own there.
constexpr Sint32 kScriptedTag = 0x5c121d;

// The names a window step takes. The error text in StepWindow spells out the same six, so a new
// entry has to be added there too.
constexpr std::array<std::pair<const char*, Uint8>, 6> kWindowEvents{{
    {"focus_lost", SDL_WINDOWEVENT_FOCUS_LOST},
    {"focus_gained", SDL_WINDOWEVENT_FOCUS_GAINED},
    {"minimized", SDL_WINDOWEVENT_MINIMIZED},
    {"restored", SDL_WINDOWEVENT_RESTORED},
    {"hidden", SDL_WINDOWEVENT_HIDDEN},
    {"shown", SDL_WINDOWEVENT_SHOWN},
}};
// Follows the step's name in a message, as in "key needs a window run (leave out --headless)".
constexpr const char* kNeedsWindow = "needs a window run (leave out --headless)";

// Keyboard steering: press a key once the wheels are this far short of the autopilot's wish and
// let go once they are a little past it, so a steady curve is a rhythm of taps, not a flutter.
constexpr float kSteerOn = 0.06f, kSteerOff = 0.02f;
// Throttle and brake are keys too: on above the first figure, off below the second.
constexpr float kThrottleOn = 0.4f, kThrottleOff = 0.2f;
// Between the two figures the key stays as it is: a brake wish of 0.1 keeps a held key down but
// does not press a released one.
constexpr float kBrakeOn = 0.2f, kBrakeOff = 0.05f;
// A copter's keys are flown in pulses: each control's key is held for its share of a short beat,
// the way a pilot feathers a key, and held through for a wish near full.
constexpr uint64_t kPulseFrames = 24;
// A share of up to the first figure presses nothing, and one from the second figure up holds the
// key without a gap.
constexpr float kPulseDead = 0.06f, kPulseFull = 0.9f;

// The axes a pad step can name. LetGo walks this table as well, so an axis missing here would not
// be brought back to rest.
constexpr std::array<std::pair<const char*, SDL_GameControllerAxis>, 6> kAxes{{
    {"left_x", SDL_CONTROLLER_AXIS_LEFTX},
    {"left_y", SDL_CONTROLLER_AXIS_LEFTY},
    {"right_x", SDL_CONTROLLER_AXIS_RIGHTX},
    {"right_y", SDL_CONTROLLER_AXIS_RIGHTY},
    {"left_trigger", SDL_CONTROLLER_AXIS_TRIGGERLEFT},
    {"right_trigger", SDL_CONTROLLER_AXIS_TRIGGERRIGHT},
}};

// The buttons a pad step can name, and the ones LetGo releases.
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

// Triggers run from 0 to 1 and sticks from -1 to 1, so SetPadAxis scales the two differently.
bool IsTrigger(SDL_GameControllerAxis a) {
  return a == SDL_CONTROLLER_AXIS_TRIGGERLEFT || a == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
}

// The player's car: the live vehicle that reads the player's input.
VehicleController* PlayerVehicle(Runtime& rt) {
  // If several vehicles qualify, the first one found is taken.
  for (VehicleController* v : rt.FindObjectsOfType<VehicleController>()) {
    if (v->playerInput && v->IsActiveAndEnabled()) return v;
  }
  return nullptr;
}

// A stick value whose reading, after the game's dead zone, is `v` again: the autopilot's thumb
// pushes past the dead zone the way a player's does.
float StickPast(float v) {
  // Without this cut a wish of almost nothing would still push the stick out to the edge of the
  // dead zone, and the stick would never rest.
  if (std::abs(v) < 1e-3f) return 0.0f;
  // The wish is squeezed into the travel left beyond the dead zone, sign kept. If the dead zone
  // were 0.2, a wish of 0.5 would give 0.2 + 0.5 * 0.8 = 0.6, and a wish of 1 would stay 1.
  return std::copysign(sdl::kStickDeadZone + std::abs(v) * (1.0f - sdl::kStickDeadZone), v);
}

// --- steps -------------------------------------------------------------------------------------

// The object a step names by path or unique name; nullptr with `why`.
GameObject* Named(Runner& r, const Json& v, const char* step, std::string* why) {
  // Checked first because get<std::string>() throws on any other JSON type, and a bad script
  // should fail its step instead.
  if (!v.is_string()) {
    *why = std::string(step) + " takes an object path or name";
    return nullptr;
  }
  std::string error;
  GameObject* o = r.game().runtime().Find(v.get<std::string>(), &error);
  if (!o) *why = std::string(step) + ": " + error;
  return o;
}

// Words the present focus for a failure message, such as "on nothing".
std::string FocusName(Runner& r) {
  GameObject* has = UiFocus::Focused(r.game().runtime());
  return has ? "on " + has->Path() : std::string("on nothing");
}

StepResult StepKey(Runner& r, const Json& step) {
  WindowScriptInput* in = WindowScriptInput::Current();
  if (!in) return {false, std::string("key ") + kNeedsWindow};
  if (!step["key"].is_string()) return {false, "key takes an SDL key name (\"Up\", \"Return\", ...)"};
  const std::string name = step["key"].get<std::string>();
  const SDL_Keycode key = SDL_GetKeyFromName(name.c_str());
  if (key == SDLK_UNKNOWN) return {false, "key: SDL knows no key \"" + name + "\""};
  if (step.contains("down") && !step["down"].is_boolean()) return {false, "key: down must be true or false"};
  // Without "down" the step is a whole tap, with press and release queued for the same frame. With
  // it only that one change is sent, and a pressed key stays down until a later step or LetGo
  // releases it.
  const bool both = !step.contains("down");
  // {"key": "Tab", "until_focused": "Canvas/Play"}: presses it (a frame each) until the UI
  // focus is there, at most `presses` times (default 20).
  GameObject* target = nullptr;
  int presses = 1;
  if (step.contains("until_focused")) {
    std::string why;
    if (!both) return {false, "key: until_focused presses the key, so it takes no \"down\""};
    // The target is looked up before any key is pushed, so a wrong name fails without moving the
    // focus.
    if (!(target = Named(r, step["until_focused"], "key until_focused", &why))) return {false, why};
    presses = 20;
    if (step.contains("presses")) {
      if (!step["presses"].is_number_integer() || step["presses"].get<int>() < 1) {
        return {false, "key: presses must be a whole number of at least 1"};
      }
      presses = step["presses"].get<int>();
    }
    // Already there counts as success with no press at all; a press now would move the focus away.
    if (UiFocus::Focused(r.game().runtime()) == target) return {true, "the focus is on " + target->Path()};
  }
  // A plain key step goes round once. With a target the focus is looked at after every press, and
  // the loop ends at the first hit.
  for (int i = 1; i <= presses; ++i) {
    std::string why;
    // The release is pushed only if the press went through. If the release itself is refused,
    // held_ still lists the key, so LetGo can try again.
    const bool ok = both ? in->PushKey(key, true, &why) && in->PushKey(key, false, &why)
                         : in->PushKey(key, step["down"].get<bool>(), &why);
    if (!ok) return {false, "key " + name + ": " + why};
    // The events wait in SDL's queue until this frame polls them, so the focus cannot have moved
    // before it.
    r.AdvanceFrame();
    if (target && UiFocus::Focused(r.game().runtime()) == target) {
      return {true, "key " + name + " pressed " + std::to_string(i) + "x: the focus is on " + target->Path()};
    }
  }
  if (target) {
    return {false, "key " + name + " pressed " + std::to_string(presses) + "x and the focus is " +
                       FocusName(r) + ", not on " + target->Path()};
  }
  return {true, "key " + name + (both ? " pressed" : step["down"].get<bool>() ? " down" : " up")};
}

StepResult StepGamepad(Runner& r, const Json& step) {
  WindowScriptInput* in = WindowScriptInput::Current();
  if (!in) return {false, std::string("gamepad ") + kNeedsWindow};
  const Json& v = step["gamepad"];
  std::string why;
  if (v == "attach") {
    if (!in->AttachPad(&why)) return {false, "gamepad: " + why};
    // The game's input gets this frame to notice the new pad; only then is it asked whether it has
    // one.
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
  for (const auto& item : p.items()) {
    // Plain names, not a structured binding: the browser build's compiler cannot capture those.
    const std::string& key = item.key();
    const Json& value = item.value();
    // The tables are searched by name, so a misspelt control is an error and not silently ignored.
    const bool axis = std::any_of(kAxes.begin(), kAxes.end(), [&](const auto& a) { return key == a.first; });
    const bool button =
        std::any_of(kButtons.begin(), kButtons.end(), [&](const auto& b) { return key == b.first; });
    if (!axis && !button) return {false, "pad: no axis or button \"" + key + "\""};
    if (axis && !value.is_number()) return {false, "pad: " + key + " must be a number"};
    if (button && !value.is_boolean()) return {false, "pad: " + key + " must be true or false"};
  }
  // Only the controls named in the step are written and the rest keep their state: {"a": true}
  // followed by {"left_x": 0.5} steers with the button still down.
  for (const auto& [name, axis] : kAxes) {
    if (p.contains(name)) in->SetPadAxis(axis, p[name].get<float>());
  }
  for (const auto& [name, button] : kButtons) {
    if (p.contains(name)) in->SetPadButton(button, p[name].get<bool>());
  }
  r.AdvanceFrame();
  return {true, "pad " + p.dump()};
}

// Only looks, without advancing a frame, so it judges the focus as the previous step left it.
StepResult StepFocused(Runner& r, const Json& step) {
  std::string why;
  GameObject* want = Named(r, step["focused"], "focused", &why);
  if (!want) return {false, why};
  if (UiFocus::Focused(r.game().runtime()) != want) {
    return {false, "expected the focus on " + want->Path() + ", it is " + FocusName(r)};
  }
  return {true, "the focus is on " + want->Path()};
}

StepResult StepWindow(Runner& r, const Json& step) {
  WindowScriptInput* in = WindowScriptInput::Current();
  if (!in) return {false, std::string("window ") + kNeedsWindow};
  const Json& v = step["window"];
  const auto it = std::find_if(kWindowEvents.begin(), kWindowEvents.end(),
                               [&](const auto& w) { return v.is_string() && v == w.first; });
  if (it == kWindowEvents.end()) {
    return {false, "window takes focus_lost, focus_gained, minimized, restored, hidden or shown"};
  }
  if (step.contains("paused") && !step["paused"].is_boolean()) return {false, "window: paused must be true or false"};
  std::string why;
  if (!in->PushWindowEvent(it->second, &why)) return {false, "window: " + why};
  // The window loop hands the event to the focus handling during this frame, so the paused state
  // is read after it.
  r.AdvanceFrame();
  const bool paused = r.game().runtime().ApplicationPaused();
  const std::string now = std::string("window ") + it->first + ": the application is " +
                          (paused ? "paused" : "running");
  // "paused" is what the script expects, not an order: the event has been sent either way, and the
  // message tells the state that was found.
  if (step.contains("paused") && step["paused"].get<bool>() != paused) return {false, now};
  return {true, now};
}

// The initialiser is run for its side effect of adding the steps to the Runner; nothing reads the
// value, hence maybe_unused.
[[maybe_unused]] const bool kRegistered = [] {
  Runner::AddStep("window", StepWindow);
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
  // Keys and pad go back to rest while the pad is still open, since SetPadAxis and SetPadButton do
  // nothing without one.
  LetGo();
  std::string why;
  DetachPad(&why);
  // Cleared only if it still points here, so that a newer instance keeps its place.
  if (g_current == this) g_current = nullptr;
}

WindowScriptInput* WindowScriptInput::Current() { return g_current; }

// Queues one key change for the run's window. held_ changes only when SDL took the event, so it
// mirrors what has really been sent; on failure `why` says what happened.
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
  // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a negative
  // number on an error.
  const int pushed = SDL_PushEvent(&e);
  if (pushed < 0) *why = std::string("SDL refused the event: ") + SDL_GetError();
  else if (pushed == 0) *why = "an event filter dropped the event";
  else if (down) held_.insert(key);
  else held_.erase(key);
  return pushed == 1;
}

// Only the event is queued. The real window is neither hidden nor minimised and keeps its focus;
// the game just hears that it happened.
bool WindowScriptInput::PushWindowEvent(Uint8 what, std::string* why) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.timestamp = SDL_GetTicks();
  e.window.windowID = window_id_;
  e.window.event = what;
  e.window.data1 = kScriptedTag;
  const int pushed = SDL_PushEvent(&e);
  if (pushed < 0) *why = std::string("SDL refused the event: ") + SDL_GetError();
  else if (pushed == 0) *why = "an event filter dropped the event";
  return pushed == 1;
}

// The type is tested first because the event is a union, and its window part means something only
// for window events.
bool WindowScriptInput::IsScripted(const SDL_Event& e) {
  return e.type == SDL_WINDOWEVENT && e.window.data1 == kScriptedTag;
}

bool WindowScriptInput::AttachPad(std::string* why) {
  if (pad_) {
    *why = "the virtual gamepad is attached already";
    return false;
  }
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;  // SDL gives it a standard mapping
  // With as many axes and buttons as the controller enums have, a controller axis or button number
  // can be used directly as the joystick's own number.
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
    // A pad that cannot be opened is taken away again, so a failed attach leaves no device behind
    // and can be retried.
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
  // Switched off while the pad is still open, so that its LetGo can still bring the sticks and
  // triggers to rest.
  if (autopilot_ == Autopilot::kGamepad) SetAutopilot(Autopilot::kOff);
  // The id has to be read before the close, after which the pointer is no longer valid.
  const SDL_JoystickID id = SDL_JoystickInstanceID(pad_);
  SDL_JoystickClose(pad_);
  pad_ = nullptr;
  // Device indexes shift as joysticks come and go, so the index from AttachPad is not kept; the
  // pad is found again by its instance id.
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (SDL_JoystickGetDeviceInstanceID(i) == id) return SDL_JoystickDetachVirtual(i) == 0;
  }
  // A pad SDL no longer lists is already gone, which counts as detached.
  return true;
}

bool WindowScriptInput::PadReachedTheGame() const { return pad_ && input_.HasGamepad(); }

void WindowScriptInput::SetPadAxis(SDL_GameControllerAxis axis, float value) {
  if (!pad_) return;
  // A NaN would pass through the clamp unchanged and has no meaningful rounding, so such values
  // count as rest.
  if (!std::isfinite(value)) value = 0.0f;
  double raw = 0.0;
  // A trigger at 0 becomes -32768 and at 1 becomes 32767, while a stick's 0 is the true middle of
  // the axis.
  if (IsTrigger(axis)) {
    // Triggers span the whole axis: at rest it reads its minimum.
    raw = SDL_JOYSTICK_AXIS_MIN + std::clamp(value, 0.0f, 1.0f) * 65535.0;
  } else {
    // Scaled by 32767 both ways, so full left and full right are equally far from the centre.
    raw = std::clamp(value, -1.0f, 1.0f) * 32767.0;
  }
  SDL_JoystickSetVirtualAxis(pad_, axis, static_cast<Sint16>(std::lround(raw)));
}

void WindowScriptInput::SetPadButton(SDL_GameControllerButton button, bool down) {
  if (pad_) SDL_JoystickSetVirtualButton(pad_, button, down ? SDL_PRESSED : SDL_RELEASED);
}

// Sends an event only when the key's state changes, so the autopilot can call it every frame
// without flooding the queue. After a refused push held_ is unchanged, and the next call tries
// again.
void WindowScriptInput::HoldKey(SDL_Keycode key, bool down) {
  if (held_.contains(key) == down) return;
  std::string why;
  if (!PushKey(key, down, &why)) Log::Warn("autopilot: key {}: {}", SDL_GetKeyName(key), why);
}

void WindowScriptInput::LetGo() {
  // A copy, because each release erases its key from held_ while the loop is running.
  const std::set<SDL_Keycode> keys = held_;
  for (SDL_Keycode k : keys) HoldKey(k, false);
  if (pad_) {
    for (const auto& [name, axis] : kAxes) SetPadAxis(axis, 0.0f);
    for (const auto& [name, button] : kButtons) SetPadButton(button, false);
  }
}

void WindowScriptInput::SetAutopilot(Autopilot mode) {
  // Asking for the mode that is already on changes nothing, so the follower keeps its place on the
  // route.
  if (mode == autopilot_) return;
  // This also releases keys and pad controls that earlier script steps left held.
  LetGo();
  autopilot_ = mode;
  // Makes BeforeFrame treat the next car as new and start its followers afresh.
  driven_ = nullptr;
}

// Called before the frame polls SDL's events, so keys pushed here are heard in the same frame.
void WindowScriptInput::BeforeFrame(Runtime& rt) {
  if (autopilot_ == Autopilot::kOff) return;
  VehicleController* car = PlayerVehicle(rt);
  DrivingRoute* route = rt.FindObjectOfType<DrivingRoute>();
  if (!car || !route) {
    // Between missions (a results screen, a loading screen): hands off the keys.
    if (driven_) LetGo();
    // Once this is null LetGo is not called again, so keys that a script holds in the menus
    // afterwards are left alone.
    driven_ = nullptr;
    return;
  }
  // The followers carry their progress from frame to frame, and that belongs to one car's drive;
  // another car begins with new ones.
  if (car != driven_) {
    follower_ = RouteFollower{};
    flight_ = FlightFollower{};
    driven_ = car;
  }
  // A vehicle with a CopterController is flown and leaves the function here; the others go on to
  // the road follower below.
  if (const CopterController* copter = car->game_object().GetComponent<CopterController>()) {
    const FlightInput want = flight_.Next(*copter, *route);
    if (Time::FrameCount() % 60 == 0) {
      Log::Debug("autopilot: flying {:.1f} km/h, {:.1f} m up, towards route point {}; wants collective "
                 "{:.2f}, pitch {:.2f}, yaw {:.2f}",
                 copter->SpeedKmh(), copter->height_above_ground(), flight_.target(), want.collective, want.pitch,
                 want.yaw);
    }
    if (autopilot_ == Autopilot::kKeyboard) FlyKeys(want);
    else FlyPad(want);
    return;
  }
  const DriveInput want = follower_.Next(*car, *route);
  if (Time::FrameCount() % 60 == 0) {  // once a second or so, for -v runs
    Log::Debug("autopilot: {:.1f} km/h towards route point {}; wants throttle {:.2f}, brake {:.2f}, "
               "steer {:.2f}; wheels at {:.2f}",
               car->SpeedKmh(), follower_.target(), want.throttle, want.brake, want.steer, car->steer_angle());
  }
  // The keyboard needs the wheels' present angle because a key can only be down or up; the pad can
  // hold the wanted angle itself.
  if (autopilot_ == Autopilot::kKeyboard) DriveKeys(want, car->steer_angle());
  else DrivePad(want);
}

void WindowScriptInput::DriveKeys(const DriveInput& want, float wheels) {
  // Positive when the wheels must go further right, negative when they must go further left.
  const float short_by = want.steer - wheels;
  bool right = held_.contains(SDLK_RIGHT), left = held_.contains(SDLK_LEFT);
  // With a wish of 0.30 and the wheels at 0.20 the gap is 0.10, above 0.06, so Right goes down. It
  // stays down until the wheels reach 0.32, where the gap is -0.02.
  right = right ? short_by > -kSteerOff : short_by > kSteerOn;
  // The mirror image of the line above.
  left = left ? short_by < kSteerOff : short_by < -kSteerOn;
  bool up = held_.contains(SDLK_UP), down = held_.contains(SDLK_DOWN);
  up = up ? want.throttle > kThrottleOff : want.throttle > kThrottleOn;
  down = down ? want.brake > kBrakeOff : want.brake > kBrakeOn;
  // The brake wins when both are wanted, and an Up key already held is released in this same
  // frame.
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
  // The stick is analogue all the way from its dead zone: hold it where the route wants it.
  SetPadAxis(SDL_CONTROLLER_AXIS_LEFTX, StickPast(want.steer));
  // Triggers get the wish as it is; only the sticks are pushed past a dead zone.
  SetPadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, want.throttle);
  SetPadAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, want.brake);
  // The handbrake's default button (West); the autopilot drives with the default controls.
  SetPadButton(SDL_CONTROLLER_BUTTON_X, want.handbrake);
}

void WindowScriptInput::FlyKeys(const FlightInput& want) {
  // The keyboard has no roll: a copter flown by keys turns with its nose.
  struct Pair {
    // The sign picks the plus or the minus key, and the size is the share of the beat it is held
    // for.
    float value;
    SDL_Keycode plus, minus;
    uint64_t phase;  // the pairs' beats are staggered, so their keys rarely change together
  };
  // The phases come to 0, 8 and 16 frames of the 24.
  const std::array<Pair, 3> pairs{{{want.collective, SDLK_UP, SDLK_DOWN, 0},
                                   {want.pitch, SDLK_w, SDLK_s, kPulseFrames / 3},
                                   {want.yaw, SDLK_d, SDLK_a, 2 * kPulseFrames / 3}}};
  const uint64_t frame = Time::FrameCount();
  for (const Pair& p : pairs) {
    const float share = std::abs(p.value);
    const uint64_t beat = (frame + p.phase) % kPulseFrames;
    // A wish of 0.5 holds the key for beats 0 to 11 and leaves it up for 12 to 23, so over a whole
    // beat it averages half.
    const bool on = share >= kPulseFull ||
                    (share > kPulseDead && static_cast<float>(beat) < share * static_cast<float>(kPulseFrames));
    const bool plus = on && p.value > 0, minus = on && p.value < 0;
    // Releases come before presses, so when a wish changes sign the two opposite keys do not
    // overlap.
    if (!plus) HoldKey(p.plus, false);
    if (!minus) HoldKey(p.minus, false);
    if (plus) HoldKey(p.plus, true);
    if (minus) HoldKey(p.minus, true);
  }
}

void WindowScriptInput::FlyPad(const FlightInput& want) {
  if (!pad_) return;
  // A phone's two thumbs: the left stick climbs and turns, the right stick tilts.
  SetPadAxis(SDL_CONTROLLER_AXIS_LEFTY, -StickPast(want.collective));
  SetPadAxis(SDL_CONTROLLER_AXIS_LEFTX, StickPast(want.yaw));
  // SDL's vertical stick axis grows downwards, so a wish for the upper half of the stick is sent
  // negated, as for the climb above.
  SetPadAxis(SDL_CONTROLLER_AXIS_RIGHTY, -StickPast(want.pitch));
  SetPadAxis(SDL_CONTROLLER_AXIS_RIGHTX, StickPast(want.roll));
}

StepResult StartInputAutopilot(const std::string& mode) {
  WindowScriptInput* in = WindowScriptInput::Current();
  // Every check comes before the first change, so a refused request leaves the autopilot that was
  // running as it was.
  if (mode != "keyboard" && mode != "gamepad") {
    return {false, "autopilot takes true, false, \"keyboard\" or \"gamepad\""};
  }
  if (!in) return {false, "autopilot \"" + mode + "\" " + kNeedsWindow};
  if (mode == "gamepad" && !in->HasPad()) {
    return {false, "autopilot \"gamepad\": no gamepad attached (step {\"gamepad\": \"attach\"} first)"};
  }
  // The vehicle's own autopilot would outrank the player's input.
  VehicleController::SetAutopilot(false);
  // Nothing is pressed yet: the driving begins with the next BeforeFrame.
  in->SetAutopilot(mode == "keyboard" ? WindowScriptInput::Autopilot::kKeyboard
                                      : WindowScriptInput::Autopilot::kGamepad);
  return {true, "autopilot through the " + mode};
}

// Without a window run there is nothing to stop. The vehicle's own autopilot is not touched here.
void StopInputAutopilot() {
  if (WindowScriptInput* in = WindowScriptInput::Current()) in->SetAutopilot(WindowScriptInput::Autopilot::kOff);
}

}  // namespace md
