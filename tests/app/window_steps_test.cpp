// The window script's own devices without a window: key events and the virtual gamepad go
// through SDL's queue into sdl::Input and come out as the game's input state.

#include "app/window_steps.h"

#include "platform/input.h"
#include "platform/runtime.h"
#include "platform/sdl/sdl_input.h"

#include <gtest/gtest.h>

namespace md {
namespace {

class WindowScriptInputTest : public ::testing::Test {
 protected:
  void SetUp() override { Input::Reset(); }
  void TearDown() override { Input::Reset(); }

  // What a window frame does with SDL's queue.
  void Pump() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) input.Handle(e);
  }

  Runtime game_;     // the input state is the running runtime's
  sdl::Input input;  // first in, last out: it holds SDL's game-controller subsystem
  WindowScriptInput script{0, input};
};

TEST_F(WindowScriptInputTest, PushedKeysArriveAsThePlayersKeys) {
  std::string why;
  ASSERT_TRUE(script.PushKey(SDLK_UP, true, &why)) << why;
  Pump();
  EXPECT_TRUE(Input::GetKey(Key::kUp));
  ASSERT_TRUE(script.PushKey(SDLK_UP, false, &why)) << why;
  Pump();
  EXPECT_FALSE(Input::GetKey(Key::kUp));
}

TEST_F(WindowScriptInputTest, VirtualPadIsAGameControllerWhoseAxesReadAsSet) {
  std::string why;
  ASSERT_TRUE(script.AttachPad(&why)) << why;
  EXPECT_FALSE(script.AttachPad(&why)) << "one virtual pad at a time";
  Pump();
  ASSERT_TRUE(script.PadReachedTheGame()) << "the game opened it from the device-added event";
  EXPECT_EQ(Input::GetAxis(GamepadAxis::kRightTrigger), 0.0f) << "a trigger at rest is released";
  EXPECT_EQ(Input::GetAxis(GamepadAxis::kLeftTrigger), 0.0f);

  script.SetPadAxis(SDL_CONTROLLER_AXIS_LEFTX, -0.5f);
  script.SetPadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1.0f);
  script.SetPadAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 7.0f);  // clamped
  script.SetPadButton(SDL_CONTROLLER_BUTTON_A, true);
  Pump();
  // The stick goes through the game's dead zone like a real one.
  EXPECT_NEAR(Input::GetAxis(GamepadAxis::kLeftX), -(0.5f - sdl::kStickDeadZone) / (1.0f - sdl::kStickDeadZone),
              1e-3f);
  EXPECT_NEAR(Input::GetAxis(GamepadAxis::kRightTrigger), 1.0f, 1e-3f);
  EXPECT_NEAR(Input::GetAxis(GamepadAxis::kLeftTrigger), 1.0f, 1e-3f);
  EXPECT_TRUE(Input::GetGamepadButton(GamepadButton::kSouth));

  ASSERT_TRUE(script.DetachPad(&why)) << why;
  Pump();
  EXPECT_FALSE(input.HasGamepad());
  EXPECT_EQ(Input::GetAxis(GamepadAxis::kRightTrigger), 0.0f) << "pulling it out lets go of everything";
  EXPECT_FALSE(script.DetachPad(&why));
}

}  // namespace
}  // namespace md
