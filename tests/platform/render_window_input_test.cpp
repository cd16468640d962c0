// The window backend's input: SDL events in, game input state and UI taps out. Events are made
// by hand, so no display is needed.

#include "platform/input.h"
#include "platform/key_bindings.h"
#include "platform/render/ui_focus.h"
#include "platform/runtime.h"
#include "platform/sdl/sdl_device.h"
#include "platform/sdl/sdl_input.h"
#include "platform/ui/ui.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace md {
namespace {

// Builds a left-button or motion event by hand. `which` is 0, not SDL_TOUCH_MOUSEID, so the event
// passes for a real mouse and not for one SDL derives from a touch. Coordinates are in window
// units with y counted down, before any scaling to pixels.
SDL_Event Mouse(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  e.button.which = 0;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = x;
  e.button.y = y;
  // SDL_Event is a union, so the button fields written above share their bytes with the motion
  // fields. For a motion event the motion fields have to be written last to hold the right values.
  if (type == SDL_MOUSEMOTION) {
    e.motion.which = 0;
    e.motion.x = x;
    e.motion.y = y;
  }
  return e;
}

// A key as a US keyboard sends it; `code` gives the key's position where the layout differs.
SDL_Event KeyEvent(SDL_Keycode key, bool down, SDL_Scancode code = SDL_SCANCODE_UNKNOWN) {
  // Zeroing the event also leaves `repeat` at 0, so a second down event without a release between
  // still reads as a fresh press and not as auto-repeat.
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.sym = key;
  // Letters are consecutive both as keycodes and as scancodes, so the offset carries over: SDLK_d
  // is 3 past SDLK_a and gives SDL_SCANCODE_D. Keys outside the letters, Space and Right keep
  // SDL_SCANCODE_UNKNOWN unless the caller passes a code, so Escape or Return made without one can
  // be known by keycode alone.
  if (code == SDL_SCANCODE_UNKNOWN && key >= SDLK_a && key <= SDLK_z)
    code = static_cast<SDL_Scancode>(SDL_SCANCODE_A + (key - SDLK_a));
  if (code == SDL_SCANCODE_UNKNOWN && key == SDLK_SPACE) code = SDL_SCANCODE_SPACE;
  if (code == SDL_SCANCODE_UNKNOWN && key == SDLK_RIGHT) code = SDL_SCANCODE_RIGHT;
  e.key.keysym.scancode = code;
  return e;
}

// Finger coordinates are fractions of the window, not units or pixels, with y counted down. On the
// 1280 x 720 surface used here, (0.25, 0.5) becomes the position (320, 360).
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

// Fixture that wires a real runtime with one canvas to the SDL input translator. Tests push events
// through `input_`, then read the static Input state, the UI focus, or the button names gathered
// in `presses_`.
class WindowInputTest : public ::testing::Test {
 protected:
  // Input is static state shared by the whole process, so it is reset both before and after each
  // test. The canvas is made first because MakeButton parents its buttons to it.
  void SetUp() override {
    Input::Reset();
    canvas_ = rt_.CreateObject("Canvas");
    canvas_->AddComponent<ui::Canvas>();
    // A high-density window: 640 x 360 in event units, 1280 x 720 pixels drawn.
    input_.SetSizes(640, 360, 1280, 720);
    // Joins the translator to the runtime's UI. From here a single Handle call can press a button
    // or move the focus without a frame being run.
    sdl::ConnectUi(input_, rt_);
  }
  void TearDown() override { Input::Reset(); }

  // Adds a 200 x 80 pixel button. `centre` is in drawable pixels with y counted down, hence the
  // minus sign in Place. A button at {640, 360} covers x 540 to 740 and y 320 to 400.
  GameObject* MakeButton(const std::string& name, Vec2 centre) {
    GameObject* o = rt_.Adopt(std::make_unique<GameObject>(name), canvas_);
    o->AddComponent<ui::RectTransform>()->Place({0, 1}, {200, 80}, {centre.x, -centre.y});
    o->AddComponent<ui::Image>();
    // `name` is captured by value because the parameter is a reference that may be gone when the
    // listener runs. A press appends the name, so repeated presses show up as repeated entries.
    o->AddComponent<ui::Button>()->AddListener([this, name] { presses_.push_back(name); });
    return o;
  }

  // Declared before `input_`, so it is destroyed after it and the translator never outlives the
  // runtime it was connected to.
  Runtime rt_;
  // Not owned: the runtime holds the object, and this pointer is valid as long as `rt_` is.
  GameObject* canvas_ = nullptr;
  sdl::Input input_;
  std::vector<std::string> presses_;
};

TEST_F(WindowInputTest, MouseTapsThroughTheRuntimeAndActsAsTouchZero) {
  GameObject* play = MakeButton("Play", {640, 360});
  input_.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 320, 180));  // the window's centre
  EXPECT_TRUE(play->GetComponent<ui::Button>()->IsPressed()) << "pressed state while held";
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::kBegan);
  // The window is drawn at twice its event size and y flips: x is 320 * 2 = 640, y is 720 - 180 *
  // 2 = 360.
  EXPECT_EQ(Input::GetTouch(0).position, Vec2(640, 360)) << "drawable pixels, origin bottom left";
  EXPECT_TRUE(presses_.empty()) << "a button presses on release";
  // One unit of drift is two pixels, which is still well inside the button, so the release counts
  // as a press.
  input_.Handle(Mouse(SDL_MOUSEBUTTONUP, 321, 181));
  EXPECT_EQ(presses_, std::vector<std::string>{"Play"});
  // Down on the button, released elsewhere: no press.
  input_.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 320, 180));
  input_.Handle(Mouse(SDL_MOUSEMOTION, 20, 20));
  input_.Handle(Mouse(SDL_MOUSEBUTTONUP, 20, 20));
  EXPECT_EQ(presses_.size(), 1u);
  // The pointer's position follows the same mapping as touches: (20, 20) gives x 40 and y 720 - 40
  // = 680.
  EXPECT_EQ(Input::MousePosition(), Vec2(40, 680));
}

TEST_F(WindowInputTest, EscapeAndTheGamepadEastButtonAreTheBackKey) {
  input_.Handle(KeyEvent(SDLK_ESCAPE, true));
  EXPECT_TRUE(Input::BackPressed());
  EXPECT_TRUE(Input::GetKey(Key::kEscape));
  // The key is let go within the same frame, and EndFrame then closes that frame. Code that asks
  // for the back key has to ask before EndFrame.
  input_.Handle(KeyEvent(SDLK_ESCAPE, false));
  Input::EndFrame();
  EXPECT_FALSE(Input::BackPressed()) << "one frame only";
  input_.Handle(KeyEvent(SDLK_AC_BACK, true));
  EXPECT_TRUE(Input::BackPressed()) << "the phone's back button";
  // Without this, the phone key's press would still satisfy the BackPressed check made after the
  // gamepad event.
  Input::EndFrame();
  SDL_Event b{};
  b.type = SDL_CONTROLLERBUTTONDOWN;
  b.cbutton.button = SDL_CONTROLLER_BUTTON_B;
  input_.Handle(b);
  EXPECT_TRUE(Input::BackPressed());
  EXPECT_TRUE(Input::GetGamepadButton(GamepadButton::kEast));
}

TEST_F(WindowInputTest, FingersKeepTheirPhasesAndOnlyTheFirstTaps) {
  GameObject* left = MakeButton("Left", {320, 360});
  (void)left;
  // The SDL finger ids 7 and 9 are arbitrary; touches are numbered by arrival, so they become
  // touch 0 and touch 1. The first lands at the centre of the "Left" button.
  input_.Handle(Finger(SDL_FINGERDOWN, 7, 0.25f, 0.5f));
  input_.Handle(Finger(SDL_FINGERDOWN, 9, 0.75f, 0.5f));
  ASSERT_EQ(Input::TouchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).position, Vec2(320, 360));
  // Closes the frame in which both touches began, so the next motion is reported as a move with
  // its own delta.
  Input::EndFrame();
  input_.Handle(Finger(SDL_FINGERMOTION, 9, 0.80f, 0.4f));
  const Touch moved = Input::GetTouch(1);
  EXPECT_EQ(moved.phase, TouchPhase::kMoved);
  // The finger went from 0.75 to 0.80 of 1280 pixels, which is 64, and from 0.5 to 0.4 of 720,
  // which is 72 upwards. The tolerance absorbs the rounding of the float fractions.
  EXPECT_NEAR(moved.delta.x, 64.0f, 0.01f);
  EXPECT_NEAR(moved.delta.y, 72.0f, 0.01f) << "up the screen is positive";
  input_.Handle(Finger(SDL_FINGERUP, 9, 0.80f, 0.4f));
  EXPECT_TRUE(presses_.empty()) << "the second finger never taps";
  input_.Handle(Finger(SDL_FINGERUP, 7, 0.25f, 0.5f));
  EXPECT_EQ(presses_, std::vector<std::string>{"Left"});
  // A lifted finger stays in the list with phase kEnded until EndFrame, so game code gets one
  // frame to see it. Only then does the count drop to 0.
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::kEnded);
  Input::EndFrame();
  EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(WindowInputTest, SteeringTiltsTheSimulatedPhoneSmoothly) {
  input_.Handle(KeyEvent(SDLK_d, true));
  EXPECT_TRUE(Input::GetKey(Key::kD));
  // Tilt changes in Update and not in Handle: the key event only records that D is held, and each
  // call eases the tilt by the time step passed in.
  input_.Update(1.0f / 60);
  const float first = Input::Acceleration().x;
  EXPECT_GT(first, 0.0f);
  EXPECT_LT(first, 0.1f) << "eased, not a jump";
  // One more second of steps brings the tilt to its limit: sin(0.61) is about 0.573, so gravity's
  // x share settles there.
  for (int i = 0; i < 60; ++i) input_.Update(1.0f / 60);
  EXPECT_NEAR(Input::Acceleration().x, std::sin(0.61f), 0.02f) << "full right: about 35 degrees";
  EXPECT_LT(Input::Acceleration().z, -0.5f) << "still face up";
  input_.Handle(KeyEvent(SDLK_d, false));
  // With the key released the target is level again, and two seconds are enough for the tilt to
  // ease back to zero.
  for (int i = 0; i < 120; ++i) input_.Update(1.0f / 60);
  EXPECT_NEAR(Input::Acceleration().x, 0.0f, 0.01f);
}

TEST_F(WindowInputTest, KeysMoveTheFocusAndEnterTapsTheFocusedButton) {
  MakeButton("Garage", {400, 360});
  GameObject* play = MakeButton("Play", {880, 360});
  EXPECT_FALSE(UiFocus::Focused(rt_));
  input_.Handle(KeyEvent(SDLK_RIGHT, true));  // the first key picks the first button
  ASSERT_TRUE(UiFocus::Focused(rt_));
  EXPECT_EQ(UiFocus::Focused(rt_)->name(), "Garage");
  // A second down event moves on from the button picked by the first: from Garage at x 400 to Play
  // at x 880.
  input_.Handle(KeyEvent(SDLK_RIGHT, true));
  EXPECT_EQ(UiFocus::Focused(rt_), play);
  EXPECT_TRUE(UiFocus::RingVisible(rt_));
  // No release is sent, so confirming acts on key down, unlike the mouse, whose press waits for
  // the button to come up.
  input_.Handle(KeyEvent(SDLK_RETURN, true));
  EXPECT_EQ(presses_, std::vector<std::string>{"Play"});
  // A focused button that stops taking taps gives up the focus (and confirm does nothing).
  play->GetComponent<ui::Button>()->interactable = false;
  // Focus is checked against the button's current state when asked, so clearing `interactable` is
  // enough and no event has to be sent.
  EXPECT_FALSE(UiFocus::Focused(rt_));
  EXPECT_FALSE(UiFocus::Confirm(rt_));
  input_.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 10, 10));
  EXPECT_FALSE(UiFocus::RingVisible(rt_)) << "the pointer hides the ring";
}

// A screen waiting for a key to bind gets every press by its position's name, and nothing else
// hears it: Escape is no back key, arrows move no focus, Enter taps nothing, W drives nothing.
TEST_F(WindowInputTest, AKeyCaptureTakesEachPressWholeByPosition) {
  // Gives the arrows something to focus and Return something to tap, so the empty results at the
  // end mean that the capture held them back.
  MakeButton("Play", {880, 360});
  Input::SetKeyCapture(true);
  // The SDLK_z row pairs a "z" keycode with the W position, as on an AZERTY keyboard. It must be
  // reported as "W", which proves that the name comes from the scancode.
  const struct {
    SDL_Keycode key;
    SDL_Scancode code;
    const char* name;
  } cases[] = {{SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, "Escape"}, {SDLK_RIGHT, SDL_SCANCODE_RIGHT, "Right"},
               {SDLK_RETURN, SDL_SCANCODE_RETURN, "Return"}, {SDLK_z, SDL_SCANCODE_W, "W"},
               {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, "Left Shift"}};
  for (const auto& c : cases) {
    input_.Handle(KeyEvent(c.key, true, c.code));
    EXPECT_EQ(Input::CapturedKey(), c.name);
    input_.Handle(KeyEvent(c.key, false, c.code));
    EXPECT_FALSE(Input::BackPressed()) << c.name;
    // GetKeyDown is asked because the key is already up by now, when GetKey would be false in any
    // case.
    EXPECT_FALSE(Input::GetKeyDown(Key::kW)) << c.name;
    Input::EndFrame();
    EXPECT_EQ(Input::CapturedKey(), "") << "a capture lasts one frame";
  }
  EXPECT_FALSE(UiFocus::Focused(rt_));
  EXPECT_TRUE(presses_.empty());
  // Two presses in one frame: the first is the one taken.
  input_.Handle(KeyEvent(SDLK_q, true, SDL_SCANCODE_Q));
  input_.Handle(KeyEvent(SDLK_e, true, SDL_SCANCODE_E));
  // The later E press in the same frame neither replaces Q nor is kept for the next frame.
  EXPECT_EQ(Input::CapturedKey(), "Q");
  Input::EndFrame();
  // With the capture off, Escape works as the back key again at once and leaves nothing in
  // CapturedKey.
  Input::SetKeyCapture(false);
  input_.Handle(KeyEvent(SDLK_ESCAPE, true, SDL_SCANCODE_ESCAPE));
  EXPECT_TRUE(Input::BackPressed());
  EXPECT_EQ(Input::CapturedKey(), "");
}

// The address reaches the handler as one argument, whatever it holds; no shell reads it.
TEST_F(WindowInputTest, DrivingKeysGoByPositionAndFollowThePlayersChoice) {
  // AZERTY: the key where a US keyboard has W types "z" and still accelerates; "w" (at Z) does not.
  input_.Handle(KeyEvent(SDLK_z, true, SDL_SCANCODE_W));
  EXPECT_TRUE(Input::GetKey(Key::kW));
  input_.Handle(KeyEvent(SDLK_z, false, SDL_SCANCODE_W));
  input_.Handle(KeyEvent(SDLK_w, true, SDL_SCANCODE_Z));
  EXPECT_FALSE(Input::GetKey(Key::kW));
  input_.Handle(KeyEvent(SDLK_w, false, SDL_SCANCODE_Z));

  // Accelerate and brake swapped, the handbrake on Left Shift, one name nobody knows.
  KeyBindings b;
  b.Set(DriveAction::kAccelerate, "S");
  b.Set(DriveAction::kBrake, "W");
  b.Set(DriveAction::kHandbrake, "Left Shift");
  // A name that matches no key leaves the action's earlier binding in place, so A still steers
  // left in the cases below.
  b.Set(DriveAction::kSteerLeft, "No Such Key");
  input_.SetBindings(b);
  struct Case {
    SDL_Keycode key;
    SDL_Scancode code;
    Key drives;  // kCount: nothing
  };
  // Each row gives a physical key and the one game key it must raise. S raises kW because
  // accelerating is read as kW whichever key it is bound to. Space raises nothing once the
  // handbrake has moved to Left Shift.
  const Case cases[] = {
      {SDLK_s, SDL_SCANCODE_S, Key::kW},         {SDLK_w, SDL_SCANCODE_W, Key::kS},
      {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, Key::kSpace}, {SDLK_SPACE, SDL_SCANCODE_SPACE, Key::kCount},
      {SDLK_a, SDL_SCANCODE_A, Key::kA},         // the unknown name left A where it was
      {SDLK_UP, SDL_SCANCODE_UP, Key::kUp},      // the arrows always drive
  };
  for (const Case& c : cases) {
    input_.Handle(KeyEvent(c.key, true, c.code));
    // Goes through the whole Key range and not just the expected key, so a key that drives a
    // second action by mistake fails too. For a kCount row each reading must be false.
    for (int k = 0; k < static_cast<int>(Key::kCount); ++k) {
      EXPECT_EQ(Input::GetKey(static_cast<Key>(k)), static_cast<Key>(k) == c.drives)
          << SDL_GetScancodeName(c.code) << " held, key " << KeyName(static_cast<Key>(k));
    }
    // Releases the key so that the next row starts with nothing held; S left down would keep kW
    // raised and fail the row after it.
    input_.Handle(KeyEvent(c.key, false, c.code));
  }
}

// Only `type` tells a press from a release here. `cbutton.state` stays 0 in both, so these events
// suit a handler that goes by the event type.
SDL_Event PadButton(SDL_GameControllerButton button, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
  e.cbutton.button = static_cast<Uint8>(button);
  return e;
}

// Scales -1..1 to SDL's 16-bit axis range and cuts off the fraction: 0.8 gives 26213 and 1.0 gives
// 32767. Values beyond 1 in size would not fit the Sint16.
SDL_Event PadAxis(SDL_GameControllerAxis axis, float value) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.axis = static_cast<Uint8>(axis);
  e.caxis.value = static_cast<Sint16>(value * 32767.0f);
  return e;
}

TEST_F(WindowInputTest, GamepadDrivingControlsFollowThePlayersChoiceAndTheMenuButtonsStay) {
  // Accelerate and brake on the shoulders, the handbrake on the left trigger, steering left on
  // North, and a name nobody knows for steering right.
  PadBindings b;
  b.Set(DriveAction::kAccelerate, "Right shoulder");
  b.Set(DriveAction::kBrake, "Left shoulder");
  b.Set(DriveAction::kHandbrake, "Left trigger");
  b.Set(DriveAction::kSteerLeft, "North");
  b.Set(DriveAction::kSteerRight, "No Such Button");
  input_.SetPadBindings(b);
  // What driving code would read after one pad event. The defaults stand for a pad at rest, so a
  // case names only the reading it expects to change.
  struct Drives {
    float throttle = 0, brake = 0;
    bool left = false, right = false, handbrake = false;
  };
  // Bindings translate controls into fixed readings: whatever accelerates shows up as the right
  // trigger axis, whatever brakes as the left one, and the handbrake as the West button. A bound
  // shoulder button therefore reads as a trigger pulled to exactly 1.
  auto now = [] {
    return Drives{Input::GetAxis(GamepadAxis::kRightTrigger), Input::GetAxis(GamepadAxis::kLeftTrigger),
                  Input::GetKey(Key::kLeft), Input::GetKey(Key::kRight), Input::GetGamepadButton(GamepadButton::kWest)};
  };
  const struct {
    const char* what;
    SDL_Event down, up;
    Drives want;
  } cases[] = {
      {"right shoulder", PadButton(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true),
       PadButton(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, false), {.throttle = 1}},
      {"left shoulder", PadButton(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true),
       PadButton(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, false), {.brake = 1}},
      {"left trigger past half way", PadAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0.8f),
       PadAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0.2f), {.handbrake = true}},
      {"north", PadButton(SDL_CONTROLLER_BUTTON_Y, true), PadButton(SDL_CONTROLLER_BUTTON_Y, false), {.left = true}},
      // Defaults whose action moved drive nothing; the unknown name left D-pad right where it was.
      {"right trigger", PadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1.0f), PadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.0f),
       {}},
      {"west", PadButton(SDL_CONTROLLER_BUTTON_X, true), PadButton(SDL_CONTROLLER_BUTTON_X, false), {}},
      {"d-pad left", PadButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true), PadButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false),
       {}},
      {"d-pad right", PadButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true),
       PadButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false), {.right = true}},
  };
  for (const auto& c : cases) {
    input_.Handle(c.down);
    const Drives got = now();
    EXPECT_EQ(got.throttle, c.want.throttle) << c.what;
    EXPECT_EQ(got.brake, c.want.brake) << c.what;
    EXPECT_EQ(got.left, c.want.left) << c.what;
    EXPECT_EQ(got.right, c.want.right) << c.what;
    EXPECT_EQ(got.handbrake, c.want.handbrake) << c.what;
    // The matching release must bring all five readings back to rest, which also gives the next
    // case a clean start. For the left trigger, 0.2 is below half way and so counts as let go.
    input_.Handle(c.up);
    const Drives after = now();
    EXPECT_TRUE(after.throttle == 0 && after.brake == 0 && !after.left && !after.right && !after.handbrake) << c.what;
  }
  // The menus' buttons keep their work by position: the d-pad moved the focus although it no
  // longer steers, South confirms it, East is the back key.
  MakeButton("Play", {640, 360});
  // The button was made only just now, after the d-pad cases had run, so the focus found below
  // comes from this press.
  input_.Handle(PadButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true));
  ASSERT_TRUE(UiFocus::Focused(rt_));
  input_.Handle(PadButton(SDL_CONTROLLER_BUTTON_A, true));
  EXPECT_EQ(presses_, std::vector<std::string>{"Play"});
  input_.Handle(PadButton(SDL_CONTROLLER_BUTTON_B, true));
  EXPECT_TRUE(Input::BackPressed());
}

TEST_F(WindowInputTest, AGamepadCaptureTakesButtonsAndTriggersWhole) {
  MakeButton("Play", {640, 360});
  // Focuses the button before the capture begins. Otherwise South would have nothing to confirm
  // and the empty `presses_` at the end would prove little.
  input_.Handle(PadButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true));
  input_.Handle(PadButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false));
  ASSERT_TRUE(UiFocus::Focused(rt_));
  Input::SetKeyCapture(true);
  const struct {
    SDL_Event press;
    const char* name;
  } cases[] = {{PadButton(SDL_CONTROLLER_BUTTON_A, true), "South"},
               {PadButton(SDL_CONTROLLER_BUTTON_B, true), "East"},
               {PadButton(SDL_CONTROLLER_BUTTON_DPAD_UP, true), "D-pad up"},
               {PadButton(SDL_CONTROLLER_BUTTON_PADDLE2, true), "Paddle 2"},
               {PadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.7f), "Right trigger"}};
  for (const auto& c : cases) {
    input_.Handle(c.press);
    EXPECT_EQ(Input::CapturedPadButton(), c.name);
    EXPECT_EQ(Input::CapturedKey(), "") << c.name;
    EXPECT_FALSE(Input::BackPressed()) << c.name;
    EXPECT_FALSE(Input::GetGamepadButton(GamepadButton::kSouth)) << c.name;
    // The trigger row sends 0.7, yet the axis must still read 0: a captured trigger is taken whole
    // and does not accelerate as well.
    EXPECT_EQ(Input::GetAxis(GamepadAxis::kRightTrigger), 0.0f) << c.name;
    Input::EndFrame();
    EXPECT_EQ(Input::CapturedPadButton(), "") << "a capture lasts one frame";
  }
  // A trigger held on counts once; let go and pressed again, it counts again.
  input_.Handle(PadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.9f));
  EXPECT_EQ(Input::CapturedPadButton(), "");
  input_.Handle(PadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.0f));
  input_.Handle(PadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.6f));
  EXPECT_EQ(Input::CapturedPadButton(), "Right trigger");
  EXPECT_TRUE(presses_.empty()) << "South was taken, not confirmed";
  Input::SetKeyCapture(false);
}

// A gamepad SDL does not know is opened once a mappings file (SDL's own format, as a player puts
// it in the data folder) names it, and its buttons arrive where that file places them. The pad is
// SDL's virtual joystick, so no device is needed.
TEST_F(WindowInputTest, AMappingsFileMakesAnUnknownPadAGamepadWithItsLayout) {
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
  // Six axes and sixteen buttons cover the inputs the mapping line below refers to, a0 to a5 and
  // b0 to b5.
  desc.naxes = 6;
  desc.nbuttons = 16;
  desc.name = "Mapped Test Pad";
  desc.vendor_id = 0x1234;  // SDL matches a mapping by the ids in the pad's GUID
  desc.product_id = 0x5678;
  const int index = SDL_JoystickAttachVirtualEx(&desc);
  ASSERT_GE(index, 0) << SDL_GetError();
  // A failed ASSERT returns from the test at once, so the virtual pad is detached by a destructor,
  // which runs on that path too.
  struct Detach {
    int index;
    ~Detach() { SDL_JoystickDetachVirtual(index); }
  } detach{index};
  ASSERT_FALSE(SDL_IsGameController(index)) << "unknown to SDL's database";
  // A file that cannot be opened gives -1, distinct from the count of mappings returned on
  // success, and leaves the pad unopened.
  EXPECT_EQ(input_.LoadMappings("/nonexistent/gamecontrollerdb.txt"), -1);
  EXPECT_FALSE(input_.HasGamepad());

  char guid[64];
  SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof guid);
  testing::TempDir dir;
  const std::string file = (dir / "gamecontrollerdb.txt").string();
  // The stream is a temporary that closes at the end of this statement, so the text is on disk
  // before LoadMappings reads it. In the line, `a:b5` puts South on raw button 5 and `back:b1`
  // puts Back on raw button 1.
  std::ofstream(file) << "# a player's own mappings\n"
                      << guid << ",Mapped Test Pad,a:b5,b:b4,x:b3,y:b2,back:b1,start:b0,leftx:a0,lefty:a1,"
                      << "rightx:a2,righty:a3,lefttrigger:a4,righttrigger:a5,platform:" << SDL_GetPlatform() << ",\n";
  EXPECT_EQ(input_.LoadMappings(file), 1);
  ASSERT_TRUE(input_.HasGamepad());

  // SDL finds a joystick by instance id only while it is open, so a non-null result also shows
  // that `input_` opened the pad.
  SDL_Joystick* joystick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
  ASSERT_NE(joystick, nullptr);
  SDL_JoystickSetVirtualButton(joystick, 5, SDL_PRESSED);  // the file's South
  // Setting the virtual button only stores its state; the update turns it into controller events,
  // which the loop below hands to `input_`.
  SDL_GameControllerUpdate();
  SDL_Event e;
  while (SDL_PollEvent(&e)) input_.Handle(e);
  EXPECT_TRUE(Input::GetGamepadButton(GamepadButton::kSouth));
  EXPECT_FALSE(Input::GetGamepadButton(GamepadButton::kBack));
}

TEST(KeyBindings, ConflictsAndTheStoredChoice) {
  KeyBindings b;
  EXPECT_TRUE(b.Conflicts().empty());
  // W is already the key for accelerating by default, so three actions now share it. That makes
  // three pairs, each listed once with the earlier action first.
  b.Set(DriveAction::kHandbrake, "W");
  b.Set(DriveAction::kSteerRight, "W");
  const std::vector<std::pair<DriveAction, DriveAction>> both{
      {DriveAction::kAccelerate, DriveAction::kSteerRight}, {DriveAction::kAccelerate, DriveAction::kHandbrake},
      {DriveAction::kSteerRight, DriveAction::kHandbrake}};
  EXPECT_EQ(b.Conflicts(), both);
  EXPECT_EQ(ParseDriveAction("steer_left"), DriveAction::kSteerLeft);
  EXPECT_FALSE(ParseDriveAction("jump"));
}

TEST(DesktopDevice, UrlHandlerGetsTheAddressAsOneArgument) {
  testing::TempDir dir;
  const auto script = dir / "handler";
  const auto out = dir / "args";
  {
    std::ofstream s(script);
    // The script writes its argument count and first argument to a ".part" file and then renames
    // it. The rename happens in one step, so the waiting loop cannot find a half-written file.
    s << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << out.string() << ".part'\nmv '" << out.string()
      << ".part' '" << out.string() << "'\n";
  }
  // The block above has closed the script by now; Linux refuses to execute a file that is still
  // open for writing.
  chmod(script.c_str(), 0755);
  // The address holds quotes, spaces, `$`, `;`, `|` and backticks, which a shell would split or
  // expand. It must arrive as one argument with each character unchanged.
  const std::string url = "https://example.com/a?b=1&c=$(touch pwned);rm -rf x|y`z` 'q'";
  ASSERT_TRUE(sdl::SpawnUrlHandler(url, script.c_str()));
  // The handler runs as a process of its own, so the test polls for its output for up to 500 * 10
  // ms = 5 seconds.
  for (int i = 0; i < 500 && !std::filesystem::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream in(out);
  std::string count, arg;
  std::getline(in, count);
  std::getline(in, arg);
  EXPECT_EQ(count, "1");
  EXPECT_EQ(arg, url);
  EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
  // A handler that cannot be started is reported to the caller as false.
  EXPECT_FALSE(sdl::SpawnUrlHandler("https://example.com", (dir / "no-such-handler").c_str()));
}

}  // namespace
}  // namespace md
