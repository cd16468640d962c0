#pragma once
// Pictures decoded away from the main loop, for screens that show many at once (the app list's
// fifty icons took 40 ms of one frame to decode). Load reads the file and its header at once
// and hands back a texture straight away: one transparent texel until its pixels, decoded on a
// thread of the running runtime's, are put in at the start of a later frame (the runtime's
// update step), in the order they were asked for. Without a runtime, or where no thread can be
// had (the browser), the picture is decoded in the call.

#include "platform/render/texture.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace md {

class BackgroundPictures {
 public:
  // nullptr with `error` when the file is missing, is no PNG or JPEG, or is larger than
  // `max_side` pixels a side. A picture whose header reads but whose pixels do not decode
  // stays transparent; its reason goes to `on_error`, on the main loop.
  static std::shared_ptr<Texture> Load(const std::filesystem::path& path, int max_side,
                                       std::function<void(const std::string&)> on_error, std::string* error);
  // Pictures asked for and not yet put in.
  static size_t Pending();
  // Waits until every picture asked for is decoded and puts them in now (tests, benchmarks).
  static void Finish();
};

}  // namespace md
