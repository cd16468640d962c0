/*
 * Keeps a flat map from key to JSON value and converts a value to text or int only when it is
 * read. Documents enter through one parser, shared by the check and the replacing call, so both
 * accept the same texts. The setters change single keys without it. The facade at the end picks
 * the store that answers.
 */
#include "platform/services/remote_settings.h"

#include "platform/log.h"
#include "platform/runtime.h"

#include <charconv>
#include <limits>

namespace md {
namespace {

// A failure may leave the rejected document in `out`, so callers must test the result first. `{}`
// passes; a null, array or object member does not.
bool Parse(std::string_view document, nlohmann::json& out, std::string* error) {
  try {
    out = nlohmann::json::parse(document);
  } catch (const nlohmann::json::exception& e) {
    if (error) *error = std::string("not valid JSON: ") + e.what();
    return false;
  }
  if (!out.is_object()) {
    if (error) *error = "the document must be a JSON object";
    return false;
  }
  for (const auto& [key, value] : out.items()) {
    if (!value.is_string() && !value.is_number() && !value.is_boolean()) {
      if (error) *error = "\"" + key + "\" must be a string, a number or a boolean";
      return false;
    }
  }
  return true;
}

}  // namespace

bool RemoteSettingsStore::Validate(std::string_view document, std::string* error) {
  nlohmann::json j;
  return Parse(document, j, error);
}

bool RemoteSettingsStore::Apply(std::string_view document, std::string* error) {
  nlohmann::json j;
  if (!Parse(document, j, error)) return false;
  // Cleared only after the parse succeeded; keys the new document lacks are gone afterwards.
  values_.clear();
  for (auto& [key, value] : j.items()) values_[key] = value;
  return true;
}

bool RemoteSettingsStore::Has(std::string_view key) const { return values_.find(key) != values_.end(); }

std::string RemoteSettingsStore::GetString(std::string_view key, std::string_view def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::string(def);
  return it->second.is_string() ? it->second.get<std::string>() : it->second.dump();
}

int RemoteSettingsStore::GetInt(std::string_view key, int def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  const nlohmann::json& v = it->second;
  if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
  if (v.is_number_integer()) {
    const auto n = v.get<int64_t>();
    // 3000000000 does not fit an int, so it drops through to the warning and the default.
    if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max()) {
      return static_cast<int>(n);
    }
  } else if (v.is_string()) {
    const std::string s = v.get<std::string>();
    int n = 0;
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    // The whole string must be consumed: "12" gives 12, while "12px" stops at the p and " 7" fails
    // on the space, so both give the default.
    if (!s.empty() && ec == std::errc() && ptr == s.data() + s.size()) return n;
  }
  Log::Warn("remote settings: \"{}\" is {}, not a whole number; using {}", key, v.dump(), def);
  return def;
}

void RemoteSettingsStore::SetString(std::string_view key, std::string_view value) {
  values_[std::string(key)] = std::string(value);
}

void RemoteSettingsStore::SetInt(std::string_view key, int value) { values_[std::string(key)] = value; }

void RemoteSettingsStore::Remove(std::string_view key) {
  if (auto it = values_.find(key); it != values_.end()) values_.erase(it);
}

void RemoteSettings::Bind(Runtime& runtime, RemoteSettingsStore* store) { runtime.BindService(store); }

RemoteSettingsStore& RemoteSettings::Store() {
  // A store bound to the current runtime goes before the module's own; the static one is the last
  // resort.
  if (RemoteSettingsStore* bound = Runtime::CurrentService<RemoteSettingsStore>()) return *bound;
  if (RemoteSettingsStore* own = Runtime::CurrentModuleState<RemoteSettingsStore>()) return *own;
  static RemoteSettingsStore empty;
  return empty;
}

}  // namespace md
