#include "platform/device.h"

#include "platform/config.h"
#include "platform/headless/headless_device.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "platform/ui/toast.h"

#include <array>
#include <cctype>

namespace md {
namespace {

struct PlatformEntry {
  PlatformKind kind;
  std::string_view name;
};
constexpr std::array<PlatformEntry, 3> kPlatforms{{
    {PlatformKind::kAndroid, "android"},
    {PlatformKind::kIos, "ios"},
    {PlatformKind::kDesktop, "desktop"},
}};

// Store deep links of both phone stores, and the web.
constexpr std::array<std::string_view, 4> kAllowedSchemes{"http", "https", "market", "itms-apps"};

// A refused address may hold anything; keep the log line short and printable.
std::string Printable(std::string_view text) {
  constexpr std::size_t kMax = 120;
  std::string out;
  for (std::size_t i = 0; i < text.size() && i < kMax; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else {
      out += fmt::format("\\x{:02x}", c);
    }
  }
  if (text.size() > kMax) out += "...";
  return out;
}

// Letters, digits and the delimiters an address may carry; quotes, spaces, backslashes, braces,
// pipes and backticks are never part of a well-formed one (they must be percent-encoded).
bool UriChar(char c) {
  if (std::isalnum(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 0x80) {
    return true;
  }
  return std::string_view("-._~:/?#[]@!$&'()*+,;=%").find(c) != std::string_view::npos;
}

bool Fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return false;
}

}  // namespace

std::string_view PlatformName(PlatformKind kind) {
  for (const auto& p : kPlatforms) {
    if (p.kind == kind) return p.name;
  }
  return "android";
}

std::optional<PlatformKind> ParsePlatform(std::string_view name, std::string* error) {
  for (const auto& p : kPlatforms) {
    if (p.name == name) return p.kind;
  }
  if (error) {
    *error = fmt::format("unknown platform \"{}\" (expected android, ios or desktop)",
                         Printable(name));
  }
  return std::nullopt;
}

bool CheckUrl(std::string_view url, std::string* error) {
  if (url.empty()) return Fail(error, "the address is empty");
  if (url.size() > kMaxUrlLength) {
    return Fail(error, fmt::format("the address is longer than {} bytes", kMaxUrlLength));
  }
  for (std::size_t i = 0; i < url.size(); ++i) {
    if (!UriChar(url[i])) {
      return Fail(error, fmt::format("a character that no address holds at position {}", i));
    }
  }
  const std::size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return Fail(error, "no scheme");
  std::string scheme;
  for (char c : url.substr(0, colon)) {
    scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  bool allowed = false;
  for (std::string_view s : kAllowedSchemes) allowed = allowed || s == scheme;
  if (!allowed) return Fail(error, fmt::format("the scheme \"{}\" is not allowed", scheme));
  const std::string_view rest = url.substr(colon + 1);
  if (rest.substr(0, 2) != "//") return Fail(error, "not an absolute address (no \"//\")");
  const std::string_view authority = rest.substr(2, rest.find_first_of("/?#", 2) - 2);
  // Web addresses need a host; store deep links put the app right after "//" (market://details).
  if (authority.empty()) return Fail(error, "no host");
  return true;
}

Device& Device::Get() {
  if (Device* bound = Runtime::CurrentService<Device>()) return *bound;
  // No game bound one: the running runtime's own stand-in, so its records (vibrations, opened
  // addresses) go with that runtime; outside any runtime, one that nothing reads.
  if (HeadlessDevice* own = Runtime::CurrentModuleState<HeadlessDevice>()) return *own;
  static HeadlessDevice fallback;
  return fallback;
}

void Device::Bind(Runtime& runtime, Device* device) { runtime.BindService(device); }

std::string Device::AppId() const {
  return Config::GetString("app.id", kDefaultAppId);
}

std::string Device::ProductName() const {
  return Config::GetString("app.product_name", kDefaultProductName);
}

bool Device::OpenUrl(std::string url) {
  std::string error;
  // The player tapped a link: one that cannot open says so rather than doing nothing.
  auto tell = [] {
    if (Runtime::CurrentOrNull()) ui::Toast::Show(std::string(kLinkFailedText));
  };
  if (!CheckUrl(url, &error)) {
    Log::Error("device: refused to open \"{}\": {}", Printable(url), error);
    tell();
    return false;
  }
  if (!Launch(url)) {
    Log::Error("device: could not hand \"{}\" to the system", Printable(url));
    tell();
    return false;
  }
  return true;
}

}  // namespace md
