/*
 * Turns the nodes of a promotion document into descriptor records and logs them. Reading is
 * lenient: a missing or wrongly typed member becomes 0 or an empty string, so a bad record keeps
 * its place in the list and the numbering of cached files still follows the document.
 */
#include "promo/promo_descriptor.h"

#include "platform/log.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace md {

void AppItem::Print() const {
  Log::Info("Title: {}, icon url: {}, id: {}", AppTitle, IconUrl, Id);
}

void CrossPromoDescriptor::Print() const {
  Log::Info("Version: {}, AppsCount: {}", Version, AppsCount);
}

void VideoCrossPromoDescriptor::AppItem::Print() const {
  Log::Info("Title: {}, icon url: {}, ImageURL: {}, id: {}, IsFullScreen: {}", AppTitle, VideoURL,
            ImageURL, Id, IsFullScreen);
}

void VideoCrossPromoDescriptor::Print() const {
  Log::Info("Version: {}, AppsCount: {}", Version, AppsCount);
}

namespace promo {
namespace {

// Converting a double outside the range of int is undefined, so the limits are applied first. 3e9
// gives 2147483647, -2.7 gives -2, and NaN or infinity gives 0.
int ClampToInt(double v) {
  if (!std::isfinite(v)) return 0;
  v = std::trunc(v);
  if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

}  // namespace

int ReadVersion(const nlohmann::json& doc) {
  const auto v = doc.find(KEY_VERSION);
  if (v == doc.end()) return 0;
  if (v->is_number()) return ClampToInt(v->get<double>());
  if (v->is_string()) {
    const std::string& s = v->get_ref<const std::string&>();
    char* end = nullptr;
    const double d = std::strtod(s.c_str(), &end);
    // The whole string has to be a number: "12" gives 12, while "12a" stops at the letter and
    // gives 0. An empty string needs its own test, as its end equals its start.
    if (s.empty() || end != s.c_str() + s.size()) return 0;
    return ClampToInt(d);
  }
  return 0;
}

std::string ReadString(const nlohmann::json& node, std::string_view key) {
  if (!node.is_object()) return {};
  const auto v = node.find(key);
  if (v == node.end() || !v->is_string()) return {};
  return v->get<std::string>();
}

void ParseItem(const nlohmann::json& node, AppItem& out) {
  out.AppTitle = ReadString(node, "AppTitle");
  out.IconUrl = ReadString(node, "IconUrl");
  out.Id = ReadString(node, "Id");
}

void ParseItem(const nlohmann::json& node, VideoCrossPromoDescriptor::AppItem& out) {
  out.AppTitle = ReadString(node, "AppTitle");
  out.VideoURL = ReadString(node, "VideoURL");
  out.ImageURL = ReadString(node, "ImageURL");
  out.Id = ReadString(node, "Id");
  out.IsFullScreen = ReadString(node, "IsFullScreen");
}

}  // namespace promo
}  // namespace md
