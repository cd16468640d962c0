/*
 * Turns touches, the mouse, tilt or a gamepad stick into one driving input per frame. Binding
 * picks the controls of one hand layout; each update then arranges them for the current mode,
 * reads pedals and steering, stores the reading and passes it to the vehicle. ControlHeld is a
 * free function, so other on-screen controls can share the same press test. Rebinding clears the
 * applied mode, which makes the next update lay the controls out again.
 */
#include "mission/vehicle/MobileVehicleControls.h"

#include "core/keys.h"
#include "platform/input.h"
#include "platform/runtime.h"
#include "platform/ui/ui.h"

#include <cmath>

namespace md {
namespace {

constexpr int kMouseTouch = -1000;  // the mouse counts as one more finger

// Touch and mouse positions are y up; the UI's screen rectangles are y down.
Vec2 ToUi(Vec2 p) { return Vec2(p.x, static_cast<float>(ui::Screen::Height()) - p.y); }

// Climbs from the object hit to its ancestors, so a finger on a button's label or icon counts for
// the button. A null hit, or a null button, gives false.
bool IsUnder(const GameObject* hit, const GameObject* button) {
  for (const GameObject* o = hit; o; o = o->parent()) {
    if (o == button) return true;
  }
  return false;
}

// Fingers on the screen now (and the mouse while its button is held), in UI coordinates.
std::vector<std::pair<int, Vec2>> Pointers() {
  std::vector<std::pair<int, Vec2>> out;
  for (int i = 0; i < Input::TouchCount(); ++i) {
    const Touch t = Input::GetTouch(i);
    // A finger lifted this frame is still listed with an end phase; skipping it releases the
    // button at once.
    if (t.phase == TouchPhase::kEnded || t.phase == TouchPhase::kCanceled) continue;
    out.emplace_back(t.id, ToUi(t.position));
  }
  if (Input::GetMouseButton(MouseButton::kLeft)) {
    out.emplace_back(kMouseTouch, ToUi(Input::MousePosition()));
  }
  return out;
}

// Child positions are the contract with the layout: a short or null group yields null, which the
// readers treat as a control that is not held.
GameObject* ChildAt(GameObject* group, size_t index) {
  return group && index < group->ChildCount() ? group->Child(index) : nullptr;
}

void Show(GameObject* o, bool shown) {
  if (o && o->active_self() != shown) o->SetActive(shown);
}

}  // namespace

void MobileVehicleControls::Describe(ClassBuilder<MobileVehicleControls>& c) {
  c.Field("rightControl", &MobileVehicleControls::rightControl);
  c.Field("leftControl", &MobileVehicleControls::leftControl);
  c.Field("RightPos", &MobileVehicleControls::RightPos);
  c.Field("LeftPos", &MobileVehicleControls::LeftPos);
  c.Field("vehicle", &MobileVehicleControls::vehicle);
  c.Field("wheelMaxAngle", &MobileVehicleControls::wheelMaxAngle);
  c.Field("wheelReturnSpeed", &MobileVehicleControls::wheelReturnSpeed);
  c.Field("tiltSensitivity", &MobileVehicleControls::tiltSensitivity);
  c.Op("FindButtons", &MobileVehicleControls::FindButtons);
}

void MobileVehicleControls::FindButtons() {
  const int hand = keys::kControlLeftRight.Get();
  GameObject* group = hand == 0 ? rightControl : hand == 1 ? leftControl : nullptr;
  // Everything is unbound first, so an unknown hand setting leaves no pointer into the previous
  // group and the buttons read as released.
  gasPedal = handbrakeButton = brakePedal = rightButton = leftButton = steeringWheel = nullptr;
  if (group) {
    gasPedal = ChildAt(group, 2);
    handbrakeButton = ChildAt(group, 3);
    brakePedal = ChildAt(group, 4);
    rightButton = ChildAt(group, 5);
    leftButton = ChildAt(group, 6);
    steeringWheel = ChildAt(group, 11);
  }
  applied_mode_ = -1;  // lay the new group out for the mode at the next frame
  wheel_touch_ = -1;
}

void MobileVehicleControls::OnStart() { FindButtons(); }

VehicleController* MobileVehicleControls::Target() {
  // A vehicle assigned directly wins over the tagged player's, and is used without checking
  // whether it is active.
  if (vehicle && !vehicle->IsDestroyed()) return vehicle;
  // The player's vehicle lives as long as the mission's scene: look it up again only when it
  // has gone (a wreck hides it), not with a walk over the scene every frame.
  if (found_ && !found_->IsDestroyed() && found_->IsActiveAndEnabled()) return found_;
  GameObject* player = Runtime::Current().FindWithTag("Player");
  found_ = player ? player->GetComponent<VehicleController>() : nullptr;
  return found_;
}

bool MobileVehicleControls::Held(const GameObject* button) const { return ControlHeld(button); }

bool ControlHeld(const GameObject* button) {
  if (!button || !button->ActiveInHierarchy()) return false;
  // The widget's own pressed state is tried first; the pointer scan then catches further fingers,
  // and fingers that slid onto the button. A hidden button has already been ruled out, so it never
  // counts as held.
  if (auto* s = button->GetComponent<ui::Selectable>(); s && s->IsPressed()) return true;
  for (const auto& [id, p] : Pointers()) {
    if (IsUnder(ui::HitTest(Runtime::Current(), p), button)) return true;
  }
  return false;
}

void MobileVehicleControls::PlaceBrakeAt(const GameObject* anchor) {
  if (!brakePedal || !anchor) return;
  auto* from = anchor->GetComponent<ui::RectTransform>();
  auto* to = brakePedal->GetComponent<ui::RectTransform>();
  if (!from || !to) return;
  // Siblings share one parent rectangle, so copying anchors, pivot and position lands the brake
  // exactly on the anchor, and repeating the copy changes nothing.
  if (anchor->parent() == brakePedal->parent()) {
    to->anchorMin = from->anchorMin;
    to->anchorMax = from->anchorMax;
    to->pivot = from->pivot;
    to->anchoredPosition = from->anchoredPosition;
    return;
  }
  // An anchor elsewhere in the canvas: take its place on screen.
  const auto target = ui::ScreenRect(*anchor);
  const auto mine = ui::ScreenRect(*brakePedal);
  if (!target || !mine) return;
  const Vec2 d = target->Center() - mine->Center();
  const float scale = ui::Screen::Height() / 720.0f;
  // Pixels become units of the 720-high reference layout, and y flips because anchored positions
  // grow upwards. On a 1440-high screen the scale is 2, so an anchor 100 px right and 50 px below
  // moves the brake by (50, -25).
  to->anchoredPosition += Vec2(d.x, -d.y) / std::max(scale, 1e-3f);
}

void MobileVehicleControls::ApplyMode(MobileControlMode mode) {
  const bool right_hand = keys::kControlLeftRight.Get() == 0;
  const bool buttons = mode == MobileControlMode::kTouchButtons;
  const bool wheel = mode == MobileControlMode::kSteeringWheel || mode == MobileControlMode::kJoystick;
  const int m = static_cast<int>(mode);
  // Showing, hiding and placing happen only on a mode change or after FindButtons. The wheel's
  // finger is forgotten too, so a grip from the old mode does not carry over.
  if (m != applied_mode_) {
    Show(rightButton, buttons);
    Show(leftButton, buttons);
    Show(steeringWheel, wheel);
    if (buttons || wheel) PlaceBrakeAt(right_hand ? RightPos : LeftPos);
    applied_mode_ = m;
    wheel_touch_ = -1;
  }
  // The places are mirrored: right hand uses the left-steer button's spot, left hand the
  // right-steer one's. That button is hidden in this mode, which leaves its spot free.
  if (mode == MobileControlMode::kGyroscope) PlaceBrakeAt(right_hand ? leftButton : rightButton);
}

// Steers by how far a finger drags round the wheel's centre, not by where it first lands. The
// finger is tracked by id, so it may slide off the wheel and keep steering until it lifts.
float MobileVehicleControls::WheelSteer() {
  const float dt = static_cast<float>(Time::UnscaledDelta());
  const auto rect = steeringWheel ? ui::ScreenRect(*steeringWheel) : std::nullopt;
  const Vec2 centre = rect ? rect->Center() : Vec2(0.0f);
  const auto pointers = Pointers();
  const std::pair<int, Vec2>* held = nullptr;
  for (const auto& p : pointers) {
    if (p.first == wheel_touch_) held = &p;
  }
  if (!held && rect) {  // a new finger on the wheel takes it
    for (const auto& p : pointers) {
      if (IsUnder(ui::HitTest(Runtime::Current(), p.second), steeringWheel)) {
        held = &p;
        wheel_touch_ = p.first;
        // The starting angle is recorded on grabbing, so the first frame's change is zero and the
        // wheel does not jump.
        wheel_last_ = std::atan2(p.second.y - centre.y, p.second.x - centre.x);
        break;
      }
    }
  }
  if (held && rect) {
    // y down: a growing angle is a clockwise turn, which steers right.
    const float a = std::atan2(held->second.y - centre.y, held->second.x - centre.x);
    float d = a - wheel_last_;
    // atan2 wraps at half a turn: going from 170 to -170 degrees gives -340, which this corrects
    // to the true 20 degree step.
    if (d > 3.14159265f) d -= 6.2831853f;
    if (d < -3.14159265f) d += 6.2831853f;
    wheel_last_ = a;
    wheel_angle_ = std::clamp(wheel_angle_ + glm::degrees(d), -wheelMaxAngle, wheelMaxAngle);
  } else {
    wheel_touch_ = -1;
    const float step = wheelReturnSpeed * dt;
    // Stops exactly at zero once within one step, otherwise it would swing past the centre and
    // back. At 360 degrees per second and a 0.02 s frame, a step is 7.2 degrees.
    wheel_angle_ = std::abs(wheel_angle_) <= step ? 0.0f : wheel_angle_ - step * (wheel_angle_ > 0 ? 1.0f : -1.0f);
  }
  if (steeringWheel) {
    // UI rotation is counter-clockwise positive about the screen's normal.
    steeringWheel->transform().local_rotation = EulerDegrees(Vec3(0, 0, -wheel_angle_));
  }
  return wheel_angle_ / std::max(1.0f, wheelMaxAngle);
}

DriveInput MobileVehicleControls::Joystick() {
  DriveInput in;
  const auto rect = steeringWheel ? ui::ScreenRect(*steeringWheel) : std::nullopt;
  if (!rect) return in;
  for (const auto& [id, p] : Pointers()) {
    if (!IsUnder(ui::HitTest(Runtime::Current(), p), steeringWheel)) continue;
    // The offset is measured in half the shorter side. On a 200 px square, a finger 50 px right
    // and 80 px above the centre gives steer 0.5, throttle 0.8 and no brake. The first finger
    // found on the area decides.
    const Vec2 off = (p - rect->Center()) / (0.5f * std::max(1.0f, std::min(rect->width, rect->height)));
    in.steer = std::clamp(off.x, -1.0f, 1.0f);
    in.throttle = std::clamp(-off.y, 0.0f, 1.0f);  // up the screen is gas
    in.brake = std::clamp(off.y, 0.0f, 1.0f);
    break;
  }
  return in;
}

void MobileVehicleControls::OnUpdate() {
  const MobileControlMode mode = VehicleController::MobileMode();
  // Must come before the buttons are read: Held ignores hidden ones, so the layout has to match
  // the mode first.
  ApplyMode(mode);
  DriveInput in;
  in.throttle = Held(gasPedal) ? 1.0f : 0.0f;
  in.brake = Held(brakePedal) ? 1.0f : 0.0f;
  in.handbrake = Held(handbrakeButton);
  switch (mode) {
    case MobileControlMode::kTouchButtons:
      in.steer = (Held(rightButton) ? 1.0f : 0.0f) - (Held(leftButton) ? 1.0f : 0.0f);
      break;
    case MobileControlMode::kGyroscope: {
      // A livelier steering setting needs less tilt for full lock.
      const float full_lock = tiltSensitivity / VehicleController::SteeringResponse();
      // With tiltSensitivity 0.45 and a steering response of 1, a sideways reading of 0.225 gives
      // half lock. The floor of 0.05 keeps a tiny full-lock value from making the steering
      // explode.
      float tilt = Input::Acceleration().x / std::max(0.05f, full_lock);
      const float pad = Input::GetAxis(GamepadAxis::kRightX);  // tilt stand-in on a desktop
      if (std::abs(pad) > 0.12f) tilt += pad;
      in.steer = std::clamp(tilt, -1.0f, 1.0f);
      break;
    }
    case MobileControlMode::kSteeringWheel:
      in.steer = WheelSteer();
      break;
    case MobileControlMode::kJoystick: {
      const DriveInput stick = Joystick();
      in.steer = stick.steer;
      // The stronger of pedal and stick wins, so the pedals still work in joystick mode and the
      // two never add up past 1.
      in.throttle = std::max(in.throttle, stick.throttle);
      in.brake = std::max(in.brake, stick.brake);
      break;
    }
  }
  // Kept even when there is no vehicle to receive it, so reading() reflects the controls
  // regardless.
  reading_ = in;
  if (VehicleController* v = Target()) v->SetMobileInput(in);
}

MD_COMPONENT(MobileVehicleControls);

}  // namespace md
