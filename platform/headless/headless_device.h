#pragma once
// The device of tests, the automation runner and headless runs: nothing reaches the machine,
// everything is recorded so a test can read it back.

#include "platform/device.h"

#include <string>
#include <vector>

namespace md {

class HeadlessDevice final : public Device {
 public:
  bool InternetReachable() const override { return internet_; }
  // The automation step {"network": false} lands here.
  void SetInternetReachable(bool reachable) { internet_ = reachable; }

  void Vibrate() override { ++vibrations_; }
  void SetSleepTimeout(SleepTimeout timeout) override { sleep_timeout_ = timeout; }
  void SetCursorVisible(bool visible) override { cursor_visible_ = visible; }
  void SetCursorLocked(bool locked) override { cursor_locked_ = locked; }

  int vibrations() const { return vibrations_; }
  SleepTimeout sleep_timeout() const { return sleep_timeout_; }
  bool cursor_visible() const { return cursor_visible_; }
  bool cursor_locked() const { return cursor_locked_; }
  // Addresses handed to the (pretend) system handler, in order; refused ones never appear.
  const std::vector<std::string>& opened_urls() const { return opened_urls_; }

 protected:
  bool Launch(const std::string& url) override {
    opened_urls_.push_back(url);
    return true;
  }

 private:
  bool internet_ = true;
  int vibrations_ = 0;
  SleepTimeout sleep_timeout_ = SleepTimeout::kSystem;
  bool cursor_visible_ = true;
  bool cursor_locked_ = false;
  std::vector<std::string> opened_urls_;
};

}  // namespace md
