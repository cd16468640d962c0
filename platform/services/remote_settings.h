#pragma once
// Remote settings: values the studio can change without a new build ("AdsSequence",
// "AdsAmount"), read by key with a default.
//
// The document is one JSON object whose members are strings, numbers or booleans:
//   {"AdsSequence": "0,1,2,3,0,2,1,3,...", "AdsAmount": 1}
// Where it comes from is the job of RemoteSettingsService (remote_settings_service.h); game code
// only reads through the RemoteSettings facade. With nothing bound an empty store answers, so
// every read gives its default.

#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <string_view>

namespace md {

class Runtime;

class RemoteSettingsStore {
 public:
  // Replaces every value with the document's. False with the reason (and nothing changed) when
  // the text is not a JSON object of strings, numbers and booleans.
  bool Apply(std::string_view document, std::string* error = nullptr);
  // Checks a document without applying it.
  static bool Validate(std::string_view document, std::string* error = nullptr);

  bool Has(std::string_view key) const;
  // A string value, or a number's or boolean's JSON text.
  std::string GetString(std::string_view key, std::string_view def = {}) const;
  // An integer, a boolean (1/0) or a string holding a whole decimal number; anything else is
  // the default (with a warning).
  int GetInt(std::string_view key, int def = 0) const;

  void SetString(std::string_view key, std::string_view value);
  void SetInt(std::string_view key, int value);
  void Remove(std::string_view key);
  void Clear() { values_.clear(); }
  size_t size() const { return values_.size(); }

 private:
  std::map<std::string, nlohmann::json, std::less<>> values_;
};

class RemoteSettings {
 public:
  // The store of the game `runtime` runs. With nothing bound, an empty store answers.
  static void Bind(Runtime& runtime, RemoteSettingsStore* store);
  static RemoteSettingsStore& Store();

  static bool Has(std::string_view key) { return Store().Has(key); }
  static std::string GetString(std::string_view key, std::string_view def = {}) {
    return Store().GetString(key, def);
  }
  static int GetInt(std::string_view key, int def = 0) { return Store().GetInt(key, def); }
};

}  // namespace md
