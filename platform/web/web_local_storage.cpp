// The page's localStorage as the preference store's area (browser build only).
#include "platform/web/web_prefs.h"

#include <emscripten.h>

#include <cstdlib>

namespace md {
namespace {

// Some browsers throw on any use of localStorage (storage switched off, sandboxed frames).
EM_JS(int, md_ls_available, (), {
  try {
    const probe = "__md_probe__";
    window.localStorage.setItem(probe, "1");
    window.localStorage.removeItem(probe);
    return 1;
  } catch (e) {
    return 0;
  }
});

// The entry's text (malloc'ed; the caller frees it), or 0 when there is none.
EM_JS(char*, md_ls_get, (const char* name_ptr), {
  let text = null;
  try {
    text = window.localStorage.getItem(UTF8ToString(name_ptr));
  } catch (e) {
  }
  if (text === null) return 0;
  const size = lengthBytesUTF8(text) + 1;
  const ptr = _malloc(size);
  stringToUTF8(text, ptr, size);
  return ptr;
});

// 0 on success, else a malloc'ed message.
EM_JS(char*, md_ls_set, (const char* name_ptr, const char* value_ptr), {
  try {
    window.localStorage.setItem(UTF8ToString(name_ptr), UTF8ToString(value_ptr));
    return 0;
  } catch (e) {
    const text = String(e && e.name ? e.name + ": " + e.message : e);
    const size = lengthBytesUTF8(text) + 1;
    const ptr = _malloc(size);
    stringToUTF8(text, ptr, size);
    return ptr;
  }
});

bool Report(char* error, std::string* why) {
  if (!error) return true;
  if (why) *why = error;
  std::free(error);
  return false;
}

class LocalStorageArea final : public KeyValueArea {
 public:
  bool Available() override { return md_ls_available() != 0; }

  std::optional<std::string> Get(const std::string& name) override {
    char* text = md_ls_get(name.c_str());
    if (!text) return std::nullopt;
    std::string out(text);
    std::free(text);
    return out;
  }

  bool Set(const std::string& name, const std::string& value, std::string* why) override {
    return Report(md_ls_set(name.c_str(), value.c_str()), why);
  }
};

}  // namespace

std::unique_ptr<KeyValueArea> OpenLocalStorage() { return std::make_unique<LocalStorageArea>(); }

}  // namespace md
