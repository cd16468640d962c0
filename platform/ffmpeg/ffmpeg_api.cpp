/*
 * Loads FFmpeg at run time and hands out a table of its functions. Get has Open work through the
 * libraries LibraryNames lists, once per process, and gives later callers the same result. Open
 * loads them in order, looks each function up by name in them, and fills the caller's table when
 * none is missing.
 */
#include "platform/ffmpeg/ffmpeg_api.h"

#include <dlfcn.h>

namespace md::ffmpeg {

std::vector<std::string> LibraryNames() {
  // Each library before those that depend on it, so a missing one is named itself.
  return {"libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
          "libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR),
          "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR),
          "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
          "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR)};
}

bool Open(const std::vector<std::string>& libraries, Api& api, std::string* error) {
  std::vector<void*> handles;
  for (const std::string& name : libraries) {
    void* handle = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* why = ::dlerror();
      if (error) *error = "cannot open " + name + (why ? std::string(" (") + why + ")" : std::string());
      return false;
    }
    handles.push_back(handle);
  }
  auto find = [&handles](const char* name) -> void* {
    for (void* h : handles) {
      if (void* f = ::dlsym(h, name)) return f;
    }
    return nullptr;
  };
  Api found;
  // Missing names are gathered before failing, so one message lists them all.
  std::string missing;
#define MD_FFMPEG_FIND(name)                                                   \
  found.name = reinterpret_cast<decltype(&::name)>(find(#name));               \
  if (!found.name) missing += std::string(missing.empty() ? "" : ", ") + #name;
  MD_FFMPEG_FUNCTIONS(MD_FFMPEG_FIND)
#undef MD_FFMPEG_FIND
  if (!missing.empty()) {
    if (error) *error = "FFmpeg's libraries lack " + missing;
    return false;
  }
  // Written only here, so a failed call leaves the caller's table as it was.
  api = found;
  return true;
}

const Api* Get(std::string* error) {
  struct Loaded {
    Api api;
    std::string error;
    bool ok = false;
  };
  // C++ runs this initialiser once, even when threads race to it. A failure is kept too and not
  // retried.
  static const Loaded loaded = [] {
    Loaded l;
    l.ok = Open(LibraryNames(), l.api, &l.error);
    return l;
  }();
  if (!loaded.ok && error) *error = "video is not available: " + loaded.error;
  return loaded.ok ? &loaded.api : nullptr;
}

}  // namespace md::ffmpeg
