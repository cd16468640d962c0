#pragma once
// The promotion descriptor: the JSON document that lists the publisher's other apps, with a
// version number, and its records in memory. Shared by the five promotion components.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace md {

// The list member is always "AppsList" followed by the platform ("AppsList-Android").
inline constexpr std::string_view KEY_APPLIST = "AppsList";
inline constexpr std::string_view KEY_ANDROID = "-Android";
inline constexpr std::string_view KEY_IOS = "-iOS";
inline constexpr std::string_view KEY_VERSION = "Version";

// One app of the picture and list components.
struct AppItem {
  std::string AppTitle;
  std::string IconUrl;
  std::string Id;
  void Print() const;
};

struct CrossPromoDescriptor {
  int AppsCount = 0;
  int Version = 0;
  std::vector<AppItem> Items;
  void Print() const;
};
using MoreAppsDescriptor = CrossPromoDescriptor;

struct VideoCrossPromoDescriptor {
  struct AppItem {
    std::string AppTitle;
    std::string VideoURL;
    std::string ImageURL;
    std::string Id;
    std::string IsFullScreen;  // "Yes": the full-screen video; "No": never that one
    void Print() const;
  };
  int AppsCount = 0;
  int Version = 0;
  std::vector<AppItem> Items;
  void Print() const;
};

namespace promo {

// "Version" as an integer: a number (a fraction is cut), a string holding a number, else 0.
int ReadVersion(const nlohmann::json& doc);
// A string member, or the empty string when absent or not a string.
std::string ReadString(const nlohmann::json& node, std::string_view key);

void ParseItem(const nlohmann::json& node, AppItem& out);
void ParseItem(const nlohmann::json& node, VideoCrossPromoDescriptor::AppItem& out);

// Builds a descriptor from its text; nullopt when the text is not JSON or the list member is
// not an array (an absent list is an empty one).
template <typename Desc>
std::optional<Desc> Parse(std::string_view text) {
  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
  Desc d;
  d.Version = ReadVersion(doc);
  const std::string key = std::string(KEY_APPLIST) + std::string(KEY_ANDROID);
  const auto list = doc.find(key);
  if (list != doc.end()) {
    if (!list->is_array()) return std::nullopt;
    for (const auto& node : *list) {
      typename decltype(d.Items)::value_type item;
      ParseItem(node, item);
      d.Items.push_back(std::move(item));
    }
  }
  d.AppsCount = static_cast<int>(d.Items.size());
  return d;
}

}  // namespace promo
}  // namespace md
