/*
 * Builds each address from configuration and hands it to Open, which logs and refuses an empty one
 * and otherwise returns the device's answer.
 */
#include "menus/store_links.h"

#include "platform/config.h"
#include "platform/device.h"
#include "platform/log.h"

#include <string>

namespace md::menus {
namespace {

bool Open(const std::string& url, const char* what) {
  if (url.empty()) {
    Log::Warn("{}: no address configured", what);
    return false;
  }
  return Device::Get().OpenUrl(url);
}

}  // namespace

bool OpenAppStorePage() {
  const std::string prefix = Config::GetString("store.app_link_prefix");
  // Needed before joining: a missing prefix plus the app identifier would no longer be empty and
  // would pass Open's check.
  if (prefix.empty()) return Open({}, "store page");
  return Open(prefix + Device::Get().AppId(), "store page");
}

bool OpenDeveloperPage() { return Open(Config::GetString("store.developer_page"), "developer page"); }

bool OpenPrivacyPolicy() {
  const std::string account = Config::GetString("privacy.account", "none");
  return Open(Config::GetString("privacy.urls." + account), "privacy policy");
}

}  // namespace md::menus
