#pragma once
// The promotion catalogue our own server hands out: fictional apps of the publisher, their
// painted icons and closing pictures, short generated promotion videos, and descriptors built
// from them (with the faults a client must live through: a Version written as text or missing,
// no Android list, this game among the apps, pictures that fail).

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace md::promo_tool {

struct CatalogueApp {
  std::string title;
  std::string id;
};

// App `index` of the catalogue (any index ≥ 0 has one; the names repeat with a number after 24).
CatalogueApp AppAt(int index);

// A 192 x 192 icon of app `index`: PNG, or JPEG when `jpeg`.
std::string PaintIcon(int index, bool jpeg = false);
// The 640 x 360 picture shown after the full-screen video of app `index` (PNG).
std::string PaintClosingPicture(int index);

struct VideoOptions {
  int width = 640;
  int height = 360;
  int fps = 30;
  double seconds = 6.0;
  bool sound = true;  // an AAC tone beside the picture
};
// An MP4 file of app `index` (H.264 picture, or MPEG-4 Part 2 where FFmpeg has no H.264
// encoder; AAC sound); empty with `error` on failure.
std::string EncodeVideo(int index, const VideoOptions& options, std::string* error);
// The same, written to `path`.
bool WriteVideo(const std::string& path, int index, const VideoOptions& options, std::string* error);

struct DescriptorOptions {
  bool video = false;            // the video component's descriptor (VideoURL, ImageURL, IsFullScreen)
  int version = 5;
  bool version_as_text = false;  // "Version": "5"
  bool no_version = false;
  bool no_list = false;          // no "AppsList-Android" (an iOS list only)
  int count = 6;
  int own_index = -1;            // this item's Id is `own_id`
  std::string own_id = "com.missiondrive.game";
  std::set<int> failing;         // these items' addresses answer 404
  // Per item "Yes", "No" or "" (absent) for IsFullScreen; items past the end take the last
  // value, an empty list gives "Yes" to the first item and "No" to the others.
  std::vector<std::string> full_screen;
  std::string base;              // "http://127.0.0.1:PORT"
};
std::string Descriptor(const DescriptorOptions& options);

}  // namespace md::promo_tool
