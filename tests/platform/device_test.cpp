// Device services and input: the headless device's records, platform names, address checks, and
// the input state's frame lifecycle.

#include "platform/device.h"

#include "platform/config.h"
#include "platform/headless/headless_device.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "platform/ui/toast.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace md {
namespace {

// Looks for one record that has both this exact level and the needle somewhere in its text.
bool JournalHas(LogLevel level, std::string_view needle) {
  for (const auto& r : Log::Journal()) {
    if (r.level == level && r.text.find(needle) != std::string::npos) return true;
  }
  return false;
}

// --- device --------------------------------------------------------------------------------------

class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Device::Get now answers with the fixture's own device, so a test can make requests through
    // the interface and read the records from the object.
    Device::Bind(rt, &device);
    Log::ClearJournal();
  }
  // Declared before the runtime and so destroyed after it, which keeps the bound device alive for
  // as long as the runtime.
  HeadlessDevice device;
  Runtime rt;
};

TEST_F(DeviceTest, HeadlessDeviceRecordsEveryRequest) {
  Device& d = Device::Get();
  ASSERT_EQ(&d, &device);
  EXPECT_EQ(d.Platform(), PlatformKind::kAndroid);  // the desktop build plays a phone by default
  EXPECT_TRUE(d.IsMobile());

  d.Vibrate();
  d.Vibrate();
  d.SetSleepTimeout(SleepTimeout::kNever);
  d.SetCursorVisible(false);
  d.SetCursorLocked(true);
  EXPECT_EQ(device.vibrations(), 2);
  EXPECT_EQ(device.sleep_timeout(), SleepTimeout::kNever);
  EXPECT_FALSE(device.cursor_visible());
  EXPECT_TRUE(device.cursor_locked());

  EXPECT_TRUE(d.InternetReachable());
  // Reachability is set on the concrete device and read through the interface, which shows that
  // both are the same object.
  device.SetInternetReachable(false);
  EXPECT_FALSE(d.InternetReachable());

  EXPECT_FALSE(d.QuitRequested());
  d.Quit();
  EXPECT_TRUE(d.QuitRequested());

  d.SetPlatform(PlatformKind::kDesktop);
  EXPECT_FALSE(d.IsMobile());

  // Binding null removes the fixture's device, and Get still returns a usable one.
  Device::Bind(rt, nullptr);
  EXPECT_NE(&Device::Get(), &device);  // back to the built-in headless device
}

TEST_F(DeviceTest, PlatformNamesRoundTripAndUnknownNamesAreErrors) {
  for (PlatformKind k : {PlatformKind::kAndroid, PlatformKind::kIos, PlatformKind::kDesktop}) {
    EXPECT_EQ(ParsePlatform(PlatformName(k)), k) << PlatformName(k);
  }
  EXPECT_EQ(PlatformName(PlatformKind::kIos), "ios");
  // Names must match exactly: a capital letter or a trailing space is enough to be refused, and
  // the error lists the accepted names.
  for (std::string_view bad : {"", "Android", "windows", "ios "}) {
    std::string error;
    EXPECT_FALSE(ParsePlatform(bad, &error).has_value()) << bad;
    EXPECT_NE(error.find("android, ios or desktop"), std::string::npos) << error;
  }
}

TEST_F(DeviceTest, OnlyWellFormedWebAndStoreAddressesAreOpened) {
  // The scheme may be in capitals, and a port, query or fragment is accepted; the two store
  // schemes pass beside http and https.
  const std::vector<std::string> allowed = {
      "https://example.com/missiondrive/privacy/account1.html",
      "http://127.0.0.1:8780/promo/apps.json",
      "HTTPS://EXAMPLE.COM",
      "market://details?id=com.missiondrive.game",
      "itms-apps://apps.example.com/app/id123",
      "https://example.com/store/apps/details?id=com.other.app&hl=en#top",
  };
  // The string with a zero byte needs its length given, 20 characters of address, the zero and the
  // x, or it would end at the zero. The last entry passes the length limit, since its tail alone
  // is already that long.
  const std::vector<std::string> refused = {
      "",
      "example.com/page",                 // no scheme
      "file:///etc/passwd",
      "javascript:alert(1)",
      "intent://details#Intent;end",
      "https:example.com",                // not absolute
      "https://",                         // no host
      "https:///path",
      "https://example.com/a b",
      "https://example.com/\"; rm -rf ~",
      "https://example.com/`id`",
      "https://example.com/a|b",
      "https://exa\nmple.com",
      std::string("https://example.com/\0x", 22),
      "https://example.com/caf\xc3\xa9",
      "https://example.com/" + std::string(kMaxUrlLength, 'a'),
  };
  for (const auto& url : allowed) {
    std::string error;
    EXPECT_TRUE(CheckUrl(url, &error)) << url << ": " << error;
    EXPECT_TRUE(Device::Get().OpenUrl(url)) << url;
  }
  for (const auto& url : refused) {
    std::string error;
    EXPECT_FALSE(CheckUrl(url, &error)) << url;
    EXPECT_FALSE(error.empty()) << url;
    // OpenUrl is called with the bad address as well, to show that it makes the check itself and
    // does not rely on the caller.
    EXPECT_FALSE(Device::Get().OpenUrl(url)) << url;
  }
  // Comparing whole lists also shows that each accepted address was opened once and in order.
  EXPECT_EQ(device.opened_urls(), allowed);  // refused ones never reach the handler
  EXPECT_TRUE(JournalHas(LogLevel::kError, "refused to open \"file:///etc/passwd\""));
  // A refused address is logged printable and short, whatever it held.
  EXPECT_TRUE(JournalHas(LogLevel::kError, "https://exa\\x0ample.com"));
  // The overlong address is among those logged, so this bound holds only if the message shortens
  // it.
  for (const auto& r : Log::Journal()) EXPECT_LT(r.text.size(), 400u);
}

TEST_F(DeviceTest, ALinkThatCannotOpenSaysSoWithAToast) {
  EXPECT_TRUE(Device::Get().OpenUrl("https://example.com/rate"));
  // A link that opens shows no toast, so the text seen after the next call must come from the
  // failure.
  EXPECT_EQ(ui::Toast::Current(), "");
  EXPECT_FALSE(Device::Get().OpenUrl(""));  // an address the configuration left empty
  EXPECT_EQ(ui::Toast::Current(), Device::kLinkFailedText);
}

TEST_F(DeviceTest, IdentityComesFromConfigurationWithDefaults) {
  // No configuration is bound yet, so both values are the built-in defaults; after the bind below
  // the same calls give the configured ones.
  EXPECT_EQ(Device::Get().AppId(), kDefaultAppId);
  EXPECT_EQ(Device::Get().ProductName(), kDefaultProductName);
  ConfigStore config;
  config.Override("app.id", "org.example.other");
  config.Override("app.product_name", "Other Drive");
  Config::Bind(rt, &config);
  EXPECT_EQ(Device::Get().AppId(), "org.example.other");
  EXPECT_EQ(Device::Get().ProductName(), "Other Drive");
}

// --- input ---------------------------------------------------------------------------------------

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override { Input::Reset(); }
  void TearDown() override { Input::Reset(); }

  Runtime game_;  // the input state is the running runtime's
};

TEST_F(InputTest, KeyEdgesLastExactlyOneFrame) {
  Input::SetKey(Key::kW, true);
  EXPECT_TRUE(Input::GetKey(Key::kW));
  EXPECT_TRUE(Input::GetKeyDown(Key::kW));
  EXPECT_FALSE(Input::GetKey(Key::kS));
  // Ending the frame clears the pressed and released edges but keeps the held state, so W is still
  // down and no longer newly pressed.
  Input::EndFrame();
  EXPECT_TRUE(Input::GetKey(Key::kW));
  EXPECT_FALSE(Input::GetKeyDown(Key::kW));
  Input::SetKey(Key::kW, true);  // key repeat is not a new press
  EXPECT_FALSE(Input::GetKeyDown(Key::kW));
  Input::SetKey(Key::kW, false);
  EXPECT_FALSE(Input::GetKey(Key::kW));
  EXPECT_TRUE(Input::GetKeyUp(Key::kW));
  Input::EndFrame();
  EXPECT_FALSE(Input::GetKeyUp(Key::kW));

  // Pressed and released between two frames: the frame still sees the press.
  Input::SetKey(Key::kSpace, true);
  // Edges are kept apart from the held state: within this frame the key counts as pressed and as
  // released, though it is no longer held.
  Input::SetKey(Key::kSpace, false);
  EXPECT_TRUE(Input::GetKeyDown(Key::kSpace));
  EXPECT_TRUE(Input::GetKeyUp(Key::kSpace));
  EXPECT_FALSE(Input::GetKey(Key::kSpace));

  Input::SetMouseButton(MouseButton::kLeft, true);
  Input::SetGamepadButton(GamepadButton::kSouth, true);
  EXPECT_TRUE(Input::GetMouseButtonDown(MouseButton::kLeft));
  EXPECT_TRUE(Input::GetGamepadButtonDown(GamepadButton::kSouth));
  Input::EndFrame();
  EXPECT_TRUE(Input::GetMouseButton(MouseButton::kLeft));
  EXPECT_FALSE(Input::GetMouseButtonDown(MouseButton::kLeft));
  EXPECT_FALSE(Input::GetGamepadButtonDown(GamepadButton::kSouth));

  // Goes through every key below kCount, so a key whose name is missing or shared with another
  // would fail here.
  for (int i = 0; i < static_cast<int>(Key::kCount); ++i) {
    EXPECT_EQ(ParseKey(KeyName(static_cast<Key>(i))), static_cast<Key>(i));
  }
  EXPECT_FALSE(ParseKey("F11").has_value());
}

// The main loop's order (inject, Frame, EndFrame): every hook of one frame sees the back key,
// the next frame does not.
class BackWatcher : public Component {
 public:
  // One entry per frame for each hook, so the lists show in which frame the back key was seen.
  std::vector<bool> seen_in_update, seen_in_late;
  void OnUpdate() override { seen_in_update.push_back(Input::BackPressed()); }
  void OnLateUpdate() override { seen_in_late.push_back(Input::BackPressed()); }
};

TEST_F(InputTest, BackKeyIsSeenByOneWholeFrame) {
  Runtime rt;
  auto* watcher = rt.CreateObject("Watcher")->AddComponent<BackWatcher>();
  auto loop_frame = [&] {
    rt.Frame(1.0 / 60);
    // Has to come after Frame: clearing the edge earlier would hide the press from the hooks.
    Input::EndFrame();
  };
  loop_frame();
  // Pressed between the first and second frame, so the expected pattern is false, true, false in
  // both hooks.
  Input::PressBack();
  loop_frame();
  loop_frame();
  EXPECT_EQ(watcher->seen_in_update, (std::vector<bool>{false, true, false}));
  EXPECT_EQ(watcher->seen_in_late, (std::vector<bool>{false, true, false}));
}

TEST_F(InputTest, TouchPhasesFollowTheFrames) {
  ASSERT_TRUE(Input::BeginTouch(7, {100, 200}));
  ASSERT_TRUE(Input::MoveTouch(7, {110, 200}));  // moved in its first frame: still began
  ASSERT_EQ(Input::TouchCount(), 1);
  Touch t = Input::GetTouch(0);
  EXPECT_EQ(t.id, 7);
  EXPECT_EQ(t.phase, TouchPhase::kBegan);
  EXPECT_EQ(t.position, Vec2(110, 200));

  Input::EndFrame();
  // With no movement since the last frame the touch becomes stationary and its delta returns to
  // zero.
  t = Input::GetTouch(0);
  EXPECT_EQ(t.phase, TouchPhase::kStationary);
  EXPECT_EQ(t.delta, Vec2(0, 0));

  // The touch stood at (110, 200) when the frame began and ends at (120, 195), so both moves
  // together give a delta of (10, -5).
  Input::MoveTouch(7, {115, 190});
  Input::MoveTouch(7, {120, 195});
  ASSERT_TRUE(Input::BeginTouch(8, {300, 300}));
  t = Input::GetTouch(0);
  EXPECT_EQ(t.phase, TouchPhase::kMoved);
  EXPECT_EQ(t.delta, Vec2(10, -5));  // summed over the frame
  EXPECT_EQ(Input::GetTouch(1).id, 8);

  Input::EndFrame();
  ASSERT_TRUE(Input::EndTouch(7));
  ASSERT_TRUE(Input::CancelTouch(8));
  // Ended touches are reported for their last frame; the id may be reused at once.
  ASSERT_TRUE(Input::BeginTouch(7, {5, 5}));
  // The three are the ended touch 7, the canceled touch 8 and the new touch 7, in that order.
  ASSERT_EQ(Input::TouchCount(), 3);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::kEnded);
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::kCanceled);
  EXPECT_EQ(Input::GetTouch(2).phase, TouchPhase::kBegan);

  Input::EndFrame();
  // The two finished touches are dropped and the new one moves to index 0, where its position (5,
  // 5) identifies it.
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).position, Vec2(5, 5));
}

TEST_F(InputTest, BadTouchInputIsRefusedWithoutChangingTheState) {
  Log::ClearJournal();
  EXPECT_FALSE(Input::MoveTouch(1, {1, 1}));
  EXPECT_FALSE(Input::EndTouch(1));
  ASSERT_TRUE(Input::BeginTouch(1, {0, 0}));
  // A second begin for an id that is already down is refused, and the first position is kept.
  EXPECT_FALSE(Input::BeginTouch(1, {50, 50}));
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).position, Vec2(0, 0));
  // Index 1 is past the single touch, so a placeholder with id -1 and a canceled phase comes back.
  const Touch none = Input::GetTouch(1);
  EXPECT_EQ(none.id, -1);
  EXPECT_EQ(none.phase, TouchPhase::kCanceled);
  EXPECT_TRUE(JournalHas(LogLevel::kWarning, "touch 1, which is not down"));
}

TEST_F(InputTest, AxesAreClampedAndTheGyroscopeReadsOnlyWhenOn) {
  // A stick is held to -1 to 1, so -3 becomes -1. A trigger has no negative side, so -0.5 becomes
  // 0, and a value that is not a number also reads as 0.
  Input::SetAxis(GamepadAxis::kLeftX, -3.0f);
  Input::SetAxis(GamepadAxis::kRightTrigger, -0.5f);
  Input::SetAxis(GamepadAxis::kLeftY, std::nanf(""));
  EXPECT_EQ(Input::GetAxis(GamepadAxis::kLeftX), -1.0f);
  EXPECT_EQ(Input::GetAxis(GamepadAxis::kRightTrigger), 0.0f);
  EXPECT_EQ(Input::GetAxis(GamepadAxis::kLeftY), 0.0f);

  EXPECT_EQ(Input::Acceleration(), Vec3(0, 0, -1));  // lying flat
  Input::SetAcceleration({0.3f, -0.9f, 0.0f});
  EXPECT_EQ(Input::Acceleration(), Vec3(0.3f, -0.9f, 0.0f));

  // The reading is stored while the gyroscope is off but reads as zero; switching it on shows the
  // same values without a new call.
  Input::SetGyro({0.1f, 0.2f, 0.3f}, Quat(0.0f, 1.0f, 0.0f, 0.0f), {0, -1, 0});
  EXPECT_FALSE(Input::GyroEnabled());
  EXPECT_EQ(Input::GyroRotationRate(), Vec3(0.0f));
  Input::SetGyroEnabled(true);
  EXPECT_EQ(Input::GyroRotationRate(), Vec3(0.1f, 0.2f, 0.3f));
  EXPECT_EQ(Input::GyroAttitude(), Quat(0.0f, 1.0f, 0.0f, 0.0f));
  EXPECT_EQ(Input::GyroGravity(), Vec3(0, -1, 0));

  // Reset also switches the gyroscope off and centres the axes, so nothing carries over into the
  // next test.
  Input::Reset();
  EXPECT_FALSE(Input::GyroEnabled());
  EXPECT_EQ(Input::GetAxis(GamepadAxis::kLeftX), 0.0f);
}

}  // namespace
}  // namespace md
