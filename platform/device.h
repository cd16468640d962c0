#pragma once
// Device services: what the game asks of the phone (or the desktop pretending to be one).
//
// Game code reaches the device of the running game through `Device::Get()`: the one bound to the
// current runtime. When nothing is bound, a headless device answers (see platform/headless/headless_device.h), so a component
// running in a unit test never crashes on a missing device.
//
// Opening addresses. `OpenUrl` only ever hands over an address that passed `CheckUrl`: an
// absolute http, https, market or itms-apps address with a host part, made only of characters an
// address may hold (letters, digits, -._~:/?#[]@!$&'()*+,;=%), at most kMaxUrlLength bytes.
// Anything else is refused with a logged error and `false`. A backend receives the checked
// address in `Launch` and must pass it on as one argument to the system's handler for addresses,
// started directly (posix_spawn / exec with an argument vector, or the platform's open-URL call)
// and never through a shell, so nothing in an address can be read as a command. Launch reports
// whether the handler was started; it does not wait for the page.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace md {

class Runtime;

enum class PlatformKind { kAndroid, kIos, kDesktop };

// "android", "ios", "desktop".
std::string_view PlatformName(PlatformKind kind);
// Parses a platform name (exact, lower case). An unknown name gives nullopt and, if `error` is
// given, a message that lists the accepted names.
std::optional<PlatformKind> ParsePlatform(std::string_view name, std::string* error = nullptr);

// Screen-sleep time-out: kNever keeps the screen awake, kSystem gives the choice back to the
// system setting.
enum class SleepTimeout { kNever, kSystem };

inline constexpr std::size_t kMaxUrlLength = 2048;
// True when `url` may be opened (rules above); otherwise false with the reason in `error`.
bool CheckUrl(std::string_view url, std::string* error = nullptr);

// Used when configuration names no app id or product name.
inline constexpr std::string_view kDefaultAppId = "com.missiondrive.game";
inline constexpr std::string_view kDefaultProductName = "Mission Drive";

class Device {
 public:
  virtual ~Device() = default;

  static Device& Get();
  // Binds the device of the game that `runtime` runs; nullptr returns to the headless default.
  static void Bind(Runtime& runtime, Device* device);

  virtual bool InternetReachable() const = 0;

  // Which phone the game behaves as. The desktop build simulates a phone, so this is kAndroid
  // unless the app sets another kind from its --platform flag.
  PlatformKind Platform() const { return platform_; }
  void SetPlatform(PlatformKind kind) { platform_ = kind; }
  bool IsMobile() const { return platform_ != PlatformKind::kDesktop; }

  // The app's package identifier and product name ("app.id" and "app.product_name" in
  // configuration, falling back to the defaults above).
  virtual std::string AppId() const;
  virtual std::string ProductName() const;

  // A keyboard the player can drive with (a desktop's); a phone has none.
  bool HasKeyboard() const { return keyboard_; }
  void SetKeyboard(bool keyboard) { keyboard_ = keyboard; }

  virtual void Vibrate() = 0;
  virtual void SetSleepTimeout(SleepTimeout timeout) = 0;
  virtual void SetCursorVisible(bool visible) = 0;
  virtual void SetCursorLocked(bool locked) = 0;

  // Opens an address in the browser or the store app. False when refused or not started.
  // A refused or failed address also shows kLinkFailedText as a toast (when a game is running).
  bool OpenUrl(std::string url);
  static constexpr std::string_view kLinkFailedText = "Could not open the link";

  // Asks the main loop to end the run; the loop reads QuitRequested after each frame.
  void Quit() { quit_requested_ = true; }
  bool QuitRequested() const { return quit_requested_; }

 protected:
  // Receives only addresses that passed CheckUrl.
  virtual bool Launch(const std::string& url) = 0;

 private:
  PlatformKind platform_ = PlatformKind::kAndroid;
  bool quit_requested_ = false;
  bool keyboard_ = false;
};

}  // namespace md
