#include "platform/input.h"

#include "platform/log.h"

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
template <typename E>
std::size_t Index(E e) {
  return std::min(static_cast<std::size_t>(e), Count<E>() - 1);
}

constexpr std::array<std::string_view, Count<Key>()> kKeyNames{
    "up", "down", "left", "right", "w", "a", "s", "d", "space", "escape", "enter", "f11"};

struct State {
  std::array<Button, Count<Key>()> keys{};
  bool back = false;
  std::string typed;  // this frame's text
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

State& S() {
  static State state;
  return state;
}

bool Live(const Touch& t) { return t.phase != TouchPhase::kEnded && t.phase != TouchPhase::kCanceled; }

// The finger still on the screen with this id. An id may also appear on a touch that ended this
// frame: the system reuses ids as soon as a finger lifts.
Touch* FindLive(int id) {
  for (Touch& t : S().touches) {
    if (t.id == id && Live(t)) return &t;
  }
  return nullptr;
}

Touch* LiveOrWarn(int id, std::string_view what) {
  Touch* t = FindLive(id);
  if (!t) Log::Warn("input: {} touch {}, which is not down; ignored", what, id);
  return t;
}

}  // namespace

std::string_view KeyName(Key key) { return kKeyNames[Index(key)]; }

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
  return "canceled";
}

bool Input::GetKey(Key key) { return S().keys[Index(key)].held; }
bool Input::GetKeyDown(Key key) { return S().keys[Index(key)].down; }
bool Input::GetKeyUp(Key key) { return S().keys[Index(key)].up; }
bool Input::BackPressed() { return S().back; }
std::string_view Input::TypedText() { return S().typed; }

int Input::TouchCount() { return static_cast<int>(S().touches.size()); }

Touch Input::GetTouch(int index) {
  if (index < 0 || index >= TouchCount()) {
    Log::Warn("input: touch {} asked for, {} on the screen", index, TouchCount());
    return Touch{};
  }
  return S().touches[static_cast<std::size_t>(index)];
}

Vec2 Input::MousePosition() { return S().mouse; }
bool Input::GetMouseButton(MouseButton b) { return S().mouse_buttons[Index(b)].held; }
bool Input::GetMouseButtonDown(MouseButton b) { return S().mouse_buttons[Index(b)].down; }
bool Input::GetMouseButtonUp(MouseButton b) { return S().mouse_buttons[Index(b)].up; }

float Input::GetAxis(GamepadAxis axis) { return S().axes[Index(axis)]; }
bool Input::GetGamepadButton(GamepadButton b) { return S().pad[Index(b)].held; }
bool Input::GetGamepadButtonDown(GamepadButton b) { return S().pad[Index(b)].down; }

Vec3 Input::Acceleration() { return S().acceleration; }
bool Input::GyroEnabled() { return S().gyro_enabled; }
void Input::SetGyroEnabled(bool enabled) { S().gyro_enabled = enabled; }
void Input::SetSensorCompensation(bool enabled) { S().compensation = enabled; }
bool Input::SensorCompensation() { return S().compensation; }
Vec3 Input::GyroRotationRate() { return S().gyro_enabled ? S().rotation_rate : Vec3(0.0f); }
Quat Input::GyroAttitude() { return S().gyro_enabled ? S().attitude : Quat(1.0f, 0.0f, 0.0f, 0.0f); }
Vec3 Input::GyroGravity() { return S().gyro_enabled ? S().gravity : Vec3(0.0f, 0.0f, -1.0f); }

void Input::SetKey(Key key, bool down) { S().keys[Index(key)].Set(down); }
void Input::PressBack() { S().back = true; }
void Input::ConsumeBack() { S().back = false; }
void Input::TypeText(std::string_view utf8) { S().typed.append(utf8); }

bool Input::BeginTouch(int id, Vec2 position) {
  if (FindLive(id)) {
    Log::Warn("input: touch {} began while already down; ignored", id);
    return false;
  }
  S().touches.push_back(Touch{id, TouchPhase::kBegan, position, Vec2(0.0f)});
  return true;
}

bool Input::MoveTouch(int id, Vec2 position) {
  Touch* t = LiveOrWarn(id, "moved");
  if (!t) return false;
  t->delta += position - t->position;
  t->position = position;
  // A touch keeps "began" for its first frame even if it already moved.
  if (t->phase != TouchPhase::kBegan) t->phase = TouchPhase::kMoved;
  return true;
}

bool Input::EndTouch(int id) {
  Touch* t = LiveOrWarn(id, "ended");
  if (t) t->phase = TouchPhase::kEnded;
  return t != nullptr;
}

bool Input::CancelTouch(int id) {
  Touch* t = LiveOrWarn(id, "canceled");
  if (t) t->phase = TouchPhase::kCanceled;
  return t != nullptr;
}

void Input::SetMousePosition(Vec2 position) { S().mouse = position; }
void Input::SetMouseButton(MouseButton b, bool down) { S().mouse_buttons[Index(b)].Set(down); }

void Input::SetAxis(GamepadAxis axis, float value) {
  const bool trigger = axis == GamepadAxis::kLeftTrigger || axis == GamepadAxis::kRightTrigger;
  S().axes[Index(axis)] = std::isnan(value) ? 0.0f : std::clamp(value, trigger ? 0.0f : -1.0f, 1.0f);
}

void Input::SetGamepadButton(GamepadButton b, bool down) { S().pad[Index(b)].Set(down); }
void Input::SetAcceleration(Vec3 g) { S().acceleration = g; }

void Input::SetGyro(Vec3 rotation_rate, Quat attitude, Vec3 gravity) {
  S().rotation_rate = rotation_rate;
  S().attitude = attitude;
  S().gravity = gravity;
}

void Input::EndFrame() {
  State& s = S();
  for (Button& b : s.keys) b.EndFrame();
  for (Button& b : s.mouse_buttons) b.EndFrame();
  for (Button& b : s.pad) b.EndFrame();
  s.back = false;
  s.typed.clear();
  std::erase_if(s.touches, [](const Touch& t) { return !Live(t); });
  for (Touch& t : s.touches) {
    t.phase = TouchPhase::kStationary;
    t.delta = Vec2(0.0f);
  }
}

void Input::Reset() { S() = State{}; }

}  // namespace md
