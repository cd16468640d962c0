#pragma once
// Configuration: the addresses, ids and keys of outside services, and the app's identity. None of
// it is built into the code; it comes from three layers, later layers winning:
//
//   1. files: every `*.json` directly in the configuration folder (content/config/), merged in
//      file-name order, a later file's key replacing an earlier one. Nested objects become dotted
//      keys: {"privacy": {"urls": {"account1": "..."}}} is "privacy.urls.account1". Leaves are
//      strings, numbers or booleans; arrays and nulls are refused (logged, skipped).
//   2. the environment: MD_CONFIG_ followed by the key upper-cased, each "." written as "__" and
//      any other character outside [A-Za-z0-9_] as "_". privacy.urls.account1 is
//      MD_CONFIG_PRIVACY__URLS__ACCOUNT1. Read once, when the folder is loaded.
//   3. overrides: Override(key, value), which the app calls for each `--config key=value`.
//
// A file that cannot be read or is not valid JSON is logged as an error and contributes nothing;
// the other files still load, and every getter falls back to its default. Nothing here throws.
//
// Secret keys (a key with a "keys" or "secrets" component before its last one, such as
// ads.keys.Network1SdkKey, or any key passed to MarkSecret) never appear in a log line: this
// store's own messages use Redacted, and so must every caller that logs a configuration value.

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace md {

class Runtime;

class ConfigStore {
 public:
  // Loads the files of `dir`, then captures the environment layer. False when the folder is
  // missing or any file (or key) was refused; what could be read is kept either way.
  bool Load(const std::filesystem::path& dir);
  // One file, merged over what is loaded. False (logged, nothing merged) when unreadable or
  // malformed; a refused key skips that key only.
  bool LoadFile(const std::filesystem::path& file);
  // Re-reads the MD_CONFIG_* variables of the process environment.
  void CaptureEnvironment();

  // Command-line layer. False (with the reason) for a malformed key: empty, or with an empty
  // dotted component.
  bool Override(std::string_view key, std::string_view value, std::string* error = nullptr);
  // "key=value", as written after --config. The value may be empty; the key may not.
  bool OverrideAssignment(std::string_view assignment, std::string* error = nullptr);

  bool Has(std::string_view key) const;
  // Numbers and booleans read as their text.
  std::string GetString(std::string_view key, std::string_view def = {}) const;
  // Integers, and strings holding a whole decimal integer. Anything else: warning, default.
  int GetInt(std::string_view key, int def = 0) const;
  // Booleans, the numbers 0 and 1, and the strings true/false, 1/0, yes/no, on/off (any case).
  bool GetBool(std::string_view key, bool def = false) const;

  void MarkSecret(std::string_view key);
  bool IsSecret(std::string_view key) const;
  // The value as it may appear in a log line: the value itself for an ordinary key; for a secret
  // one its first four characters (only when it is long enough that they give little away), "…"
  // and its length. "(unset)" for a missing key.
  std::string Redacted(std::string_view key) const;

  // The environment variable that overrides `key`.
  static std::string EnvName(std::string_view key);

 private:
  using Layer = std::map<std::string, std::string, std::less<>>;
  // Every layer holds text: a file's numbers and booleans are kept as their JSON text, so a value
  // reads the same whichever layer it came from.
  const std::string* Find(std::string_view key) const;
  void WarnOnce(std::string_view key, std::string_view wanted) const;

  Layer files_;
  Layer env_;  // by variable name
  Layer overrides_;
  std::set<std::string, std::less<>> secrets_;
  mutable std::set<std::string, std::less<>> warned_;  // "key|wanted type", so a bad value warns once
};

// The game reads the configuration of the running game through this facade: the store bound to
// the current runtime. With nothing bound, an empty store of that runtime's own answers (outside
// any runtime, one that forgets every change), so every getter gives its default.
class Config {
 public:
  static void Bind(Runtime& runtime, ConfigStore* store);
  static ConfigStore& Store();

  static bool Has(std::string_view key) { return Store().Has(key); }
  static std::string GetString(std::string_view key, std::string_view def = {}) {
    return Store().GetString(key, def);
  }
  static int GetInt(std::string_view key, int def = 0) { return Store().GetInt(key, def); }
  static bool GetBool(std::string_view key, bool def = false) { return Store().GetBool(key, def); }
  static bool Override(std::string_view key, std::string_view value, std::string* error = nullptr) {
    return Store().Override(key, value, error);
  }
  static bool IsSecret(std::string_view key) { return Store().IsSecret(key); }
  static std::string Redacted(std::string_view key) { return Store().Redacted(key); }
};

}  // namespace md
