/*
 * Keeps one State per running runtime and serves the static Input calls from it: reads go through
 * R(), which falls back to a constant resting state, and writes go through W(), which yields null
 * when no runtime runs. Writers change held values and raise one-frame marks such as button edges,
 * typed text and touch phases. Game code reads these during the frame, and EndFrame then wipes the
 * marks while held buttons, axes, positions and sensor readings stay. EndFrame therefore has to
 * come after the frame's readers and before the next frame's writes.
 */
#include "platform/input.h"

#include "platform/log.h"
#include "platform/runtime.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace md {
namespace {

// Held state plus the two edges of the current frame.
struct Button {
  bool held = false;
  bool down = false;
  bool up = false;

  // Edges come only from a change of `held`, so a repeated press raises no second `down`. They add
  // up until EndFrame: Set(true) then Set(false) in one frame leaves down and up both true with
  // held false.
  void Set(bool pressed) {
    if (pressed && !held) down = true;
    if (!pressed && held) up = true;
    held = pressed;
  }
  void EndFrame() { down = up = false; }
};

template <typename E>
constexpr std::size_t Count() {
  return static_cast<std::size_t>(E::kCount);
}
// Clamps to the last real entry, so kCount or a value cast from a bad number can't index past an
// array: Key::kCount is 12 and becomes 11, the slot of "f11". A negative value wraps to a huge
// size_t and ends there too.
template <typename E>
std::size_t Index(E e) {
  return std::min(static_cast<std::size_t>(e), Count<E>() - 1);
}

// Indexed by Key, so the order must match the enum. A key added there without a name here still
// compiles and gets an empty name.
constexpr std::array<std::string_view, Count<Key>()> kKeyNames{
    "up", "down", "left", "right", "w", "a", "s", "d", "space", "escape", "enter", "f11"};

// The initial values are the resting state itself: R() serves them when no runtime runs, and Reset
// copies them back.
struct State {
  std::array<Button, Count<Key>()> keys{};
  bool back = false;
  std::string typed;  // this frame's text
  bool capture = false;
  std::string captured;  // this frame's captured key
  std::string captured_pad;  // ... and gamepad control
  std::vector<Touch> touches;  // in the order they began
  Vec2 mouse{0.0f};
  std::array<Button, Count<MouseButton>()> mouse_buttons{};
  std::array<float, Count<GamepadAxis>()> axes{};
  std::array<Button, Count<GamepadButton>()> pad{};
  Vec3 acceleration{0.0f, 0.0f, -1.0f};
  bool gyro_enabled = false;
  bool compensation = false;
  Vec3 rotation_rate{0.0f};
  Quat attitude{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 gravity{0.0f, 0.0f, -1.0f};
};

// The running runtime's input; while none runs, reads see nothing pressed and writes go nowhere.
State* W() { return Runtime::CurrentModuleState<State>(); }
const State& R() {
  // Static because callers get references and string views into it that outlive this call.
  static const State kAtRest{};
  const State* s = W();
  return s ? *s : kAtRest;
}

bool Live(const Touch& t) { return t.phase != TouchPhase::kEnded && t.phase != TouchPhase::kCanceled; }

// The finger still on the screen with this id. An id may also appear on a touch that ended this
// frame: the system reuses ids as soon as a finger lifts.
Touch* FindLive(State& s, int id) {
  for (Touch& t : s.touches) {
    if (t.id == id && Live(t)) return &t;
  }
  return nullptr;
}

// Also warns when no runtime runs, since no touch can be down then. The pointer goes into the
// `touches` vector, so use it before anything adds or erases a touch.
Touch* LiveOrWarn(int id, std::string_view what) {
  State* s = W();
  Touch* t = s ? FindLive(*s, id) : nullptr;
  if (!t) Log::Warn("input: {} touch {}, which is not down; ignored", what, id);
  return t;
}

}  // namespace

std::string_view KeyName(Key key) { return kKeyNames[Index(key)]; }

// Exact, case-sensitive match: "space" is found, "Space" gives nullopt.
std::optional<Key> ParseKey(std::string_view name) {
  for (std::size_t i = 0; i < kKeyNames.size(); ++i) {
    if (kKeyNames[i] == name) return static_cast<Key>(i);
  }
  return std::nullopt;
}

std::string_view TouchPhaseName(TouchPhase phase) {
  switch (phase) {
    case TouchPhase::kBegan: return "began";
    case TouchPhase::kMoved: return "moved";
    case TouchPhase::kStationary: return "stationary";
    case TouchPhase::kEnded: return "ended";
    case TouchPhase::kCanceled: return "canceled";
  }
  // Reached only by a value outside the enum.
  return "canceled";
}

bool Input::GetKey(Key key) { return R().keys[Index(key)].held; }
bool Input::GetKeyDown(Key key) { return R().keys[Index(key)].down; }
bool Input::GetKeyUp(Key key) { return R().keys[Index(key)].up; }
bool Input::BackPressed() { return R().back; }
std::string_view Input::TypedText() { return R().typed; }

void Input::SetKeyCapture(bool on) {
  if (State* s = W()) s->capture = on;
}
bool Input::KeyCapture() { return R().capture; }
std::string_view Input::CapturedKey() { return R().captured; }
void Input::CaptureKey(std::string_view physical_name) {
  State* s = W();
  // The first non-empty name holds the slot until EndFrame clears it; later presses in the frame
  // are dropped.
  if (s && s->captured.empty()) s->captured = physical_name;
}
std::string_view Input::CapturedPadButton() { return R().captured_pad; }
void Input::CapturePadButton(std::string_view name) {
  State* s = W();
  if (s && s->captured_pad.empty()) s->captured_pad = name;
}

int Input::TouchCount() { return static_cast<int>(R().touches.size()); }

Touch Input::GetTouch(int index) {
  // With no runtime the count is 0, so every index lands here.
  if (index < 0 || index >= TouchCount()) {
    Log::Warn("input: touch {} asked for, {} on the screen", index, TouchCount());
    return Touch{};
  }
  return R().touches[static_cast<std::size_t>(index)];
}

Vec2 Input::MousePosition() { return R().mouse; }
bool Input::GetMouseButton(MouseButton b) { return R().mouse_buttons[Index(b)].held; }
bool Input::GetMouseButtonDown(MouseButton b) { return R().mouse_buttons[Index(b)].down; }
bool Input::GetMouseButtonUp(MouseButton b) { return R().mouse_buttons[Index(b)].up; }

float Input::GetAxis(GamepadAxis axis) { return R().axes[Index(axis)]; }
bool Input::GetGamepadButton(GamepadButton b) { return R().pad[Index(b)].held; }
bool Input::GetGamepadButtonDown(GamepadButton b) { return R().pad[Index(b)].down; }

Vec3 Input::Acceleration() { return R().acceleration; }
bool Input::GyroEnabled() { return R().gyro_enabled; }
void Input::SetGyroEnabled(bool enabled) {
  if (State* s = W()) s->gyro_enabled = enabled;
}
void Input::SetSensorCompensation(bool enabled) {
  if (State* s = W()) s->compensation = enabled;
}
bool Input::SensorCompensation() { return R().compensation; }
// Turning the gyroscope off only masks the stored readings; SetGyro still records them, and they
// show again once it is on.
Vec3 Input::GyroRotationRate() { return R().gyro_enabled ? R().rotation_rate : Vec3(0.0f); }
Quat Input::GyroAttitude() { return R().gyro_enabled ? R().attitude : Quat(1.0f, 0.0f, 0.0f, 0.0f); }
Vec3 Input::GyroGravity() { return R().gyro_enabled ? R().gravity : Vec3(0.0f, 0.0f, -1.0f); }

void Input::SetKey(Key key, bool down) {
  if (State* s = W()) s->keys[Index(key)].Set(down);
}
void Input::PressBack() {
  if (State* s = W()) s->back = true;
}
void Input::ConsumeBack() {
  if (State* s = W()) s->back = false;
}
void Input::TypeText(std::string_view utf8) {
  if (State* s = W()) s->typed.append(utf8);
}

bool Input::BeginTouch(int id, Vec2 position) {
  State* s = W();
  if (!s) return false;
  // Only a live touch blocks the id, so a finger that lifted and came back within one frame gets a
  // second entry beside the ended one.
  if (FindLive(*s, id)) {
    Log::Warn("input: touch {} began while already down; ignored", id);
    return false;
  }
  s->touches.push_back(Touch{id, TouchPhase::kBegan, position, Vec2(0.0f)});
  return true;
}

bool Input::MoveTouch(int id, Vec2 position) {
  Touch* t = LiveOrWarn(id, "moved");
  if (!t) return false;
  // Adds up over the frame's moves: x going 10 to 14 to 20 gives 4 + 6 = 10. The old position is
  // needed here, so it is overwritten afterwards.
  t->delta += position - t->position;
  t->position = position;
  // A touch keeps "began" for its first frame even if it already moved.
  if (t->phase != TouchPhase::kBegan) t->phase = TouchPhase::kMoved;
  return true;
}

bool Input::EndTouch(int id) {
  Touch* t = LiveOrWarn(id, "ended");
  // The entry stays in the list so this frame's readers see the end; EndFrame removes it.
  if (t) t->phase = TouchPhase::kEnded;
  return t != nullptr;
}

bool Input::CancelTouch(int id) {
  Touch* t = LiveOrWarn(id, "canceled");
  if (t) t->phase = TouchPhase::kCanceled;
  return t != nullptr;
}

void Input::SetMousePosition(Vec2 position) {
  if (State* s = W()) s->mouse = position;
}
void Input::SetMouseButton(MouseButton b, bool down) {
  if (State* s = W()) s->mouse_buttons[Index(b)].Set(down);
}

void Input::SetAxis(GamepadAxis axis, float value) {
  const bool trigger = axis == GamepadAxis::kLeftTrigger || axis == GamepadAxis::kRightTrigger;
  State* s = W();
  if (!s) return;
  // NaN is tested first because std::clamp would pass it through. A trigger at -0.3 becomes 0, a
  // stick at -1.5 becomes -1.
  s->axes[Index(axis)] = std::isnan(value) ? 0.0f : std::clamp(value, trigger ? 0.0f : -1.0f, 1.0f);
}

void Input::SetGamepadButton(GamepadButton b, bool down) {
  if (State* s = W()) s->pad[Index(b)].Set(down);
}
void Input::SetAcceleration(Vec3 g) {
  if (State* s = W()) s->acceleration = g;
}

void Input::SetGyro(Vec3 rotation_rate, Quat attitude, Vec3 gravity) {
  State* s = W();
  if (!s) return;
  s->rotation_rate = rotation_rate;
  s->attitude = attitude;
  s->gravity = gravity;
}

void Input::EndFrame() {
  State* state = W();
  if (!state) return;
  State& s = *state;
  for (Button& b : s.keys) b.EndFrame();
  for (Button& b : s.mouse_buttons) b.EndFrame();
  for (Button& b : s.pad) b.EndFrame();
  s.back = false;
  s.typed.clear();
  s.captured.clear();
  s.captured_pad.clear();
  // Must run before the loop below, which would otherwise turn ended touches stationary and so
  // live again.
  std::erase_if(s.touches, [](const Touch& t) { return !Live(t); });
  for (Touch& t : s.touches) {
    t.phase = TouchPhase::kStationary;
    t.delta = Vec2(0.0f);
  }
}

void Input::Reset() {
  // Replaces the whole state, key capture included. Buttons held until now raise no `up` edge.
  if (State* s = W()) *s = State{};
}

}  // namespace md
