// The page's localStorage as the preference store's area (browser build only).
#include "platform/web/web_prefs.h"

#include <emscripten.h>
#include <nlohmann/json.hpp>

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

// Every entry under the prefix as one JSON object (malloc'ed; the caller frees it).
EM_JS(char*, md_ls_load, (const char* prefix_ptr), {
  const prefix = UTF8ToString(prefix_ptr);
  const out = {};
  for (let i = 0; i < window.localStorage.length; i++) {
    const name = window.localStorage.key(i);
    if (name !== null && name.startsWith(prefix)) out[name] = window.localStorage.getItem(name);
  }
  const text = JSON.stringify(out);
  const size = lengthBytesUTF8(text) + 1;
  const ptr = _malloc(size);
  stringToUTF8(text, ptr, size);
  return ptr;
});

// 0 on success, else a malloc'ed message.
EM_JS(char*, md_ls_set, (const char* name_ptr, const char* value_ptr, int remove), {
  try {
    const name = UTF8ToString(name_ptr);
    if (remove) window.localStorage.removeItem(name);
    else window.localStorage.setItem(name, UTF8ToString(value_ptr));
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

  std::vector<std::pair<std::string, std::string>> Load(const std::string& prefix) override {
    char* text = md_ls_load(prefix.c_str());
    std::vector<std::pair<std::string, std::string>> out;
    const auto j = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    std::free(text);
    if (!j.is_object()) return out;
    for (const auto& [name, value] : j.items()) {
      if (value.is_string()) out.emplace_back(name, value.get<std::string>());
    }
    return out;
  }

  bool Set(const std::string& name, const std::string& value, std::string* why) override {
    return Report(md_ls_set(name.c_str(), value.c_str(), 0), why);
  }

  bool Remove(const std::string& name, std::string* why) override {
    return Report(md_ls_set(name.c_str(), nullptr, 1), why);
  }
};

}  // namespace

std::unique_ptr<KeyValueArea> OpenLocalStorage() { return std::make_unique<LocalStorageArea>(); }

}  // namespace md
