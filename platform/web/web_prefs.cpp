#include "platform/web/web_prefs.h"

#include "platform/log.h"

#include <fmt/format.h>

#include <charconv>
#include <cstdlib>

namespace md {

std::string WebPrefStore::Encode(const PrefValue& value) {
  switch (TypeOf(value)) {
    case PrefType::kInt: return "i:" + std::to_string(std::get<int32_t>(value));
    // Shortest text that reads back as the same float; nan and inf included.
    case PrefType::kFloat: return fmt::format("f:{}", std::get<float>(value));
    case PrefType::kString: return "s:" + std::get<std::string>(value);
  }
  return {};
}

bool WebPrefStore::Decode(std::string_view text, PrefValue& out) {
  if (text.size() < 2 || text[1] != ':') return false;
  const std::string_view body = text.substr(2);
  switch (text[0]) {
    case 'i': {
      int32_t v = 0;
      const auto [ptr, ec] = std::from_chars(body.data(), body.data() + body.size(), v);
      if (body.empty() || ec != std::errc() || ptr != body.data() + body.size()) return false;
      out = v;
      return true;
    }
    case 'f': {
      const std::string copy(body);
      char* end = nullptr;
      const float v = std::strtof(copy.c_str(), &end);
      if (copy.empty() || end != copy.c_str() + copy.size() || copy[0] == ' ') return false;
      out = v;
      return true;
    }
    case 's': out = std::string(body); return true;
    default: return false;
  }
}

std::unique_ptr<WebPrefStore> WebPrefStore::Open(std::unique_ptr<KeyValueArea> area,
                                                 const std::string& name_space) {
  std::string prefix = name_space + "/prefs/";
  if (!area || !area->Available()) {
    Log::Error("prefs: the browser's storage is not available; this run's preferences live in memory only");
    return std::unique_ptr<WebPrefStore>(new WebPrefStore(nullptr, std::move(prefix)));
  }
  auto store = std::unique_ptr<WebPrefStore>(new WebPrefStore(std::move(area), prefix));
  auto& values = store->MutableValues();
  int skipped = 0;
  for (const auto& [name, text] : store->area_->Load(prefix)) {
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    PrefValue v;
    if (!Decode(text, v)) {
      if (++skipped == 1) Log::Error("prefs: entry \"{}\" is not a saved preference; it is left as it is", name);
      continue;
    }
    values[name.substr(prefix.size())] = std::move(v);
  }
  if (skipped > 1) Log::Error("prefs: {} entries under \"{}\" were not saved preferences", skipped, prefix);
  return store;
}

WebPrefStore::~WebPrefStore() {
  if (area_ && !unsaved_.empty()) RetryUnsaved();
  if (!unsaved_.empty()) {
    std::string keys;
    for (const std::string& k : unsaved_) keys += fmt::format("{}\"{}\"", keys.empty() ? "" : ", ", k);
    Log::Error("prefs: closing with {} unsaved changes: {}", unsaved_.size(), keys);
  }
}

bool WebPrefStore::Write(std::string_view key, const PrefValue* value, std::string* why) {
  const std::string name = prefix_ + std::string(key);
  return value ? area_->Set(name, Encode(*value), why) : area_->Remove(name, why);
}

void WebPrefStore::Changed(std::string_view key, const PrefValue* value) {
  if (!area_) return;
  std::string why;
  if (Write(key, value, &why)) {
    if (!unsaved_.empty()) {
      if (auto it = unsaved_.find(key); it != unsaved_.end()) unsaved_.erase(it);
      RetryUnsaved();
    }
    return;
  }
  // Once per key: a screen that keeps writing into a full storage must not flood the log.
  if (unsaved_.emplace(key).second) {
    Log::Error("prefs: could not save \"{}\" in the browser's storage: {}; the new value holds for this run", key,
               why);
  }
}

void WebPrefStore::RetryUnsaved() {
  const auto& values = Entries();
  for (auto it = unsaved_.begin(); it != unsaved_.end();) {
    auto found = values.find(*it);
    std::string why;
    if (!Write(*it, found == values.end() ? nullptr : &found->second, &why)) return;
    it = unsaved_.erase(it);
  }
  Log::Info("prefs: the browser's storage takes writes again; earlier unsaved changes are saved");
}

void WebPrefStore::Persist(std::string_view key, const PrefValue& value) { Changed(key, &value); }

void WebPrefStore::Erase(std::string_view key) { Changed(key, nullptr); }

}  // namespace md
