/*
 * Turns JSON files, environment variables and command-line overrides into text values and answers
 * typed lookups from them. Load flattens the files into dotted keys, merges them into files_ and
 * then captures the environment, while Override fills a layer of its own. The layers stay separate
 * and Find consults them from strongest to weakest at lookup time, so loading files after an
 * override does not disturb it. GetInt and GetBool convert the text on each call and report a bad
 * value through WarnOnce.
 */
#include "platform/config.h"

#include "platform/log.h"
#include "platform/runtime.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include <unistd.h>  // environ

namespace md {
namespace {

constexpr std::string_view kEnvPrefix = "MD_CONFIG_";
// Configuration is a few levels deep; anything deeper is a broken file, not a design.
constexpr int kMaxDepth = 32;
// Below this length even four characters give away too much of a secret.
constexpr std::size_t kMinLengthForPrefix = 12;

// Walks the dotted parts and rejects an empty one. For "a..b" the second pass has start 2 and
// finds the next dot at 2, so end equals start; "a." fails the same way at the end of the text.
bool ValidKey(std::string_view key) {
  if (key.empty()) return false;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = key.find('.', start);
    const std::size_t end = dot == std::string_view::npos ? key.size() : dot;
    if (end == start) return false;
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

std::string Lower(std::string_view text) {
  std::string out(text);
  // The cast to unsigned char is required: std::tower-style character functions such as
  // std::tolower have undefined behaviour for a negative char.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Line and column of a byte offset, so a parse error can point into the file without quoting it
// (the quoted text could be part of a key).
std::pair<std::size_t, std::size_t> LineColumn(std::string_view text, std::size_t byte) {
  byte = std::min(byte, text.size());
  std::size_t line = 1, column = 1;
  for (std::size_t i = 0; i < byte; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return {line, column};
}

struct Flattener {
  std::string file;
  std::map<std::string, std::string, std::less<>> out;
  bool ok = true;

  void Refuse(const std::string& key, std::string_view why) {
    Log::Error("config: {}: key \"{}\" {}; skipped", file, key, why);
    ok = false;
  }

  // Recurses into objects and stores leaves as text. An empty object adds nothing and is no error.
  // A nested key and a literal dotted name can meet: in {"a": {"b": 1}, "a.b": 2} both become
  // "a.b", and the one visited later wins.
  void Walk(const nlohmann::json& node, const std::string& prefix, int depth) {
    for (const auto& [name, value] : node.items()) {
      const std::string key = prefix.empty() ? name : prefix + "." + name;
      if (!ValidKey(key)) {
        Refuse(key, "has an empty name part");
      } else if (value.is_object()) {
        // The root is walked at depth 1, so an object found while walking depth 32 is refused
        // instead of entered, which bounds the recursion.
        if (depth >= kMaxDepth) {
          Refuse(key, "is nested too deeply");
        } else {
          Walk(value, key, depth + 1);
        }
      } else if (value.is_string()) {
        out[key] = value.get<std::string>();
      } else if (value.is_boolean() || value.is_number()) {
        // dump() keeps the JSON spelling, so true becomes "true" and 1.0 becomes "1.0", which
        // GetInt later refuses because of the fraction.
        out[key] = value.dump();
      } else {
        Refuse(key, value.is_array() ? "is an array (not supported)" : "is null");
      }
    }
  }
};

}  // namespace

bool ConfigStore::Load(const std::filesystem::path& dir) {
  bool ok = true;
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) {
    Log::Error("config: folder \"{}\" not found; using defaults", dir.string());
    ok = false;
  } else {
    std::vector<std::filesystem::path> files;
    for (auto it = std::filesystem::directory_iterator(dir, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
      if (it->path().extension() == ".json" && it->is_regular_file(ec)) files.push_back(it->path());
    }
    if (ec) {
      Log::Error("config: cannot list \"{}\": {}", dir.string(), ec.message());
      ok = false;
    }
    // Directory iteration has no specified order; sorting makes it predictable which file wins
    // when two set the same key.
    std::sort(files.begin(), files.end());
    // LoadFile stands first so that && cannot skip it: the remaining files still load after one
    // has failed.
    for (const auto& f : files) ok = LoadFile(f) && ok;
  }
  // Runs even when the folder is missing, so environment values still apply over the defaults.
  CaptureEnvironment();
  return ok;
}

bool ConfigStore::LoadFile(const std::filesystem::path& file) {
  const std::string name = file.filename().string();
  std::ifstream in(file, std::ios::binary);
  std::stringstream buffer;
  if (in) buffer << in.rdbuf();
  if (!in || in.bad()) {
    Log::Error("config: cannot read \"{}\"; its values are not used", file.string());
    return false;
  }
  const std::string text = buffer.str();
  nlohmann::json root;
  try {
    root = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    // The parser's byte position counts from 1 while LineColumn takes an offset from 0, hence the
    // subtraction; 0 is kept as it is to avoid wrapping around.
    const auto [line, column] = LineColumn(text, e.byte == 0 ? 0 : e.byte - 1);
    Log::Error("config: {}: not valid JSON (line {}, column {}); its values are not used", name,
               line, column);
    return false;
  } catch (const nlohmann::json::exception& e) {
    // A number beyond double range is not a parse error to the reader, but it is to us.
    Log::Error("config: {}: not valid JSON ({}); its values are not used", name, e.what());
    return false;
  }
  if (!root.is_object()) {
    Log::Error("config: {}: the top level must be an object; its values are not used", name);
    return false;
  }
  Flattener flat{name, {}, true};
  flat.Walk(root, "", 1);
  // Merging starts only after the whole file has parsed, so a malformed file leaves earlier values
  // untouched. A refused key does not hold back its neighbours.
  for (auto& [key, value] : flat.out) files_[key] = std::move(value);
  Log::Info("config: {}: {} value{}", name, flat.out.size(), flat.out.size() == 1 ? "" : "s");
  return flat.ok;
}

void ConfigStore::CaptureEnvironment() {
  // Starting empty drops variables that have been unset since the last capture.
  env_.clear();
  for (char** e = environ; e && *e; ++e) {
    const std::string_view entry(*e);
    // The first "=" ends the name, so a value may contain more of them: MD_CONFIG_A=b=c gives the
    // value "b=c".
    const std::size_t eq = entry.find('=');
    if (eq == std::string_view::npos || entry.substr(0, kEnvPrefix.size()) != kEnvPrefix) continue;
    env_[std::string(entry.substr(0, eq))] = std::string(entry.substr(eq + 1));
  }
  // Names only: the values may be keys.
  for (const auto& [name, value] : env_) Log::Info("config: {} is set in the environment", name);
}

bool ConfigStore::Override(std::string_view key, std::string_view value, std::string* error) {
  if (!ValidKey(key)) {
    if (error) *error = fmt::format("bad configuration key \"{}\"", key);
    return false;
  }
  overrides_[std::string(key)] = std::string(value);
  return true;
}

bool ConfigStore::OverrideAssignment(std::string_view assignment, std::string* error) {
  const std::size_t eq = assignment.find('=');
  if (eq == std::string_view::npos) {
    // No value to echo: the text may be a secret given without its key.
    if (error) *error = "expected key=value";
    return false;
  }
  // Splits at the first "=", so "a.b=c=d" sets a.b to "c=d". An empty key, as in "=x", is turned
  // down by Override.
  return Override(assignment.substr(0, eq), assignment.substr(eq + 1), error);
}

// The pointer refers into a layer's map, so it must not be kept across a change to the store. An
// empty value still counts as found and hides weaker layers.
const std::string* ConfigStore::Find(std::string_view key) const {
  if (auto it = overrides_.find(key); it != overrides_.end()) return &it->second;
  // The environment layer is keyed by variable name because a name cannot be turned back into its
  // key: upper-casing loses the case. The key is converted for the lookup instead.
  if (auto it = env_.find(EnvName(key)); it != env_.end()) return &it->second;
  if (auto it = files_.find(key); it != files_.end()) return &it->second;
  return nullptr;
}

bool ConfigStore::Has(std::string_view key) const { return Find(key) != nullptr; }

std::string ConfigStore::GetString(std::string_view key, std::string_view def) const {
  const std::string* v = Find(key);
  return v ? *v : std::string(def);
}

int ConfigStore::GetInt(std::string_view key, int def) const {
  const std::string* v = Find(key);
  if (!v) return def;
  int out = 0;
  const char* end = v->data() + v->size();
  const auto [ptr, ec] = std::from_chars(v->data(), end, out);
  // All the text must be consumed: "42" passes, "42px" stops at the p, and a number too large for
  // int sets ec.
  if (ec != std::errc() || ptr != end || v->empty()) {
    WarnOnce(key, "a whole number in range");
    return def;
  }
  return out;
}

bool ConfigStore::GetBool(std::string_view key, bool def) const {
  const std::string* v = Find(key);
  if (!v) return def;
  const std::string t = Lower(*v);
  if (t == "true" || t == "1" || t == "yes" || t == "on") return true;
  if (t == "false" || t == "0" || t == "no" || t == "off") return false;
  WarnOnce(key, "a boolean");
  return def;
}

void ConfigStore::WarnOnce(std::string_view key, std::string_view wanted) const {
  // emplace reports false when this key and type pair was seen before. The value is not part of
  // the pair, so a different bad value for the same key stays quiet.
  if (!warned_.emplace(fmt::format("{}|{}", key, wanted)).second) return;
  Log::Warn("config: \"{}\" is \"{}\", not {}; using the default", key, Redacted(key), wanted);
}

void ConfigStore::MarkSecret(std::string_view key) { secrets_.emplace(key); }

bool ConfigStore::IsSecret(std::string_view key) const {
  // Marked keys must match exactly, including case, whereas the part names below are compared in
  // lower case.
  if (secrets_.count(key)) return true;
  std::size_t start = 0;
  // Each pass examines a part that is followed by a dot, so the last part is not tested:
  // "ads.keys.x" is secret, "ads.keys" is not.
  for (std::size_t dot = key.find('.'); dot != std::string_view::npos;
       start = dot + 1, dot = key.find('.', start)) {
    const std::string part = Lower(key.substr(start, dot - start));
    if (part == "keys" || part == "secrets") return true;
  }
  return false;
}

std::string ConfigStore::Redacted(std::string_view key) const {
  const std::string* v = Find(key);
  if (!v) return "(unset)";
  if (!IsSecret(key)) return *v;
  if (v->empty()) return "(empty)";
  std::string shown;
  // An 11-character secret shows only its length; one of 12 shows its first four characters too,
  // provided they are all printable ASCII. That check also keeps a cut multi-byte character out of
  // the log.
  if (v->size() >= kMinLengthForPrefix) {
    shown = v->substr(0, 4);
    const bool printable = std::all_of(shown.begin(), shown.end(), [](char c) {
      return c > 0x20 && c < 0x7f;
    });
    if (!printable) shown.clear();
  }
  return fmt::format("{}… ({} chars)", shown, v->size());
}

std::string ConfigStore::EnvName(std::string_view key) {
  std::string out(kEnvPrefix);
  for (char c : key) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '.') {
      // The doubled underscore sets a dot apart from a replaced character: ads.sdk-id becomes
      // MD_CONFIG_ADS__SDK_ID.
      out += "__";
    } else if (std::isalnum(u) && u < 0x80) {
      out += static_cast<char>(std::toupper(u));
    } else {
      out += '_';
    }
  }
  return out;
}

void Config::Bind(Runtime& runtime, ConfigStore* store) { runtime.BindService(store); }

ConfigStore& Config::Store() {
  // A bound store takes precedence over the runtime's own.
  if (ConfigStore* bound = Runtime::CurrentService<ConfigStore>()) return *bound;
  if (ConfigStore* own = Runtime::CurrentModuleState<ConfigStore>()) return *own;
  static ConfigStore empty;
  empty = ConfigStore();
  return empty;
}

}  // namespace md
