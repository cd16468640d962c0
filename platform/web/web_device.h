#pragma once
// The device services of the browser build: reachability from navigator.onLine, vibration
// through navigator.vibrate, a screen wake lock, the canvas's cursor and pointer lock, and
// addresses opened in a new tab.

#include "platform/device.h"

#include <string>
#include <vector>

namespace md::web {

class WebDevice final : public Device {
 public:
  bool InternetReachable() const override;
  void Vibrate() override;
  void SetSleepTimeout(SleepTimeout timeout) override;
  void SetCursorVisible(bool visible) override;
  void SetCursorLocked(bool locked) override;

  // Every address handed to the browser, in order (the automation report shows them).
  const std::vector<std::string>& opened() const { return opened_; }

 protected:
  bool Launch(const std::string& url) override;

 private:
  std::vector<std::string> opened_;
};

}  // namespace md::web
