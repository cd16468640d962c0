/*
 * Turns preferences into one JSON text in a key-value area and back. Open reads that text into the
 * inherited map through Load and Decode; after that each change ends in Save, which rebuilds the
 * whole text with Document and Encode. A null area_ means memory only, and Save then just marks
 * the store unsaved. unsaved_ and problem_ carry a refused write forward until a later Save gets
 * it through.
 */
#include "platform/web/web_prefs.h"

#include "platform/log.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdlib>

namespace md {
namespace {

// What the player reads after "Progress not saved: ".
std::string Reason(const std::string& why) {
  if (why.find("Quota") != std::string::npos || why.find("quota") != std::string::npos)
    return "browser storage is full";
  return "browser storage refused the change";
}

}  // namespace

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
  // "s:" with nothing after it is a valid empty string; the number cases below refuse an empty
  // body themselves.
  if (text.size() < 2 || text[1] != ':') return false;
  const std::string_view body = text.substr(2);
  switch (text[0]) {
    case 'i': {
      int32_t v = 0;
      const auto [ptr, ec] = std::from_chars(body.data(), body.data() + body.size(), v);
      // The whole body must be one number in range: 12x stops at the x and 3000000000 overflows
      // int32_t, so both are refused with out untouched.
      if (body.empty() || ec != std::errc() || ptr != body.data() + body.size()) return false;
      out = v;
      return true;
    }
    case 'f': {
      // strtof needs a terminated string, which a string_view does not promise. It also skips
      // leading blanks, hence the test for a space.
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
  std::string entry = name_space + "/prefs";
  if (!area || !area->Available()) {
    Log::Error("prefs: the browser's storage is not available; this run's preferences live in memory only");
    auto store = std::unique_ptr<WebPrefStore>(new WebPrefStore(nullptr, std::move(entry)));
    store->problem_ = "browser storage is switched off";
    return store;
  }
  auto store = std::unique_ptr<WebPrefStore>(new WebPrefStore(std::move(area), std::move(entry)));
  // Load fails only when the damaged text could not be copied aside; without area_ no later Save
  // can overwrite it.
  if (!store->Load()) {
    store->area_.reset();
    store->problem_ = "browser storage holds a damaged save";
  }
  return store;
}

bool WebPrefStore::Load() {
  const std::optional<std::string> text = area_->Get(entry_);
  if (!text) return true;
  const auto doc = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
  // A failed parse gives a discarded value, which is no object. The order of the tests matters: on
  // a const document [] must not be used with a missing key.
  const bool usable = doc.is_object() && doc.contains("version") && doc["version"].is_number_integer() &&
                      doc["version"].get<int64_t>() == kVersion && doc.contains("prefs") && doc["prefs"].is_object();
  if (!usable) {
    // Keep it where a person can still get at it; never write over it.
    const std::string aside = entry_ + ".damaged";
    std::string why;
    if (!area_->Set(aside, *text, &why)) {
      Log::Error("prefs: \"{}\" is not a saved store and could not be copied aside ({}); this run's preferences "
                 "live in memory only",
                 entry_, why);
      return false;
    }
    Log::Error("prefs: \"{}\" is not a saved store; it was copied to \"{}\" and a fresh store starts", entry_,
               aside);
    return true;
  }
  auto& values = MutableValues();
  for (const auto& [key, value] : doc["prefs"].items()) {
    PrefValue v;
    if (value.is_string() && Decode(value.get_ref<const std::string&>(), v)) {
      values[key] = std::move(v);
    } else {
      if (unreadable_.empty()) Log::Error("prefs: \"{}\" in \"{}\" is not a saved preference; it is kept as it is", key, entry_);
      // Kept as JSON text, so a bare 7 stays 7 and a string keeps its quotes; Document parses it
      // back.
      unreadable_[key] = value.dump();
    }
  }
  if (unreadable_.size() > 1) Log::Error("prefs: {} values in \"{}\" are not saved preferences", unreadable_.size(), entry_);
  return true;
}

std::string WebPrefStore::Document() const {
  nlohmann::json prefs = nlohmann::json::object();
  for (const auto& [key, text] : unreadable_) {
    prefs[key] = nlohmann::json::parse(text, nullptr, false);
  }
  // Written after the unreadable ones, so a live value wins under the same key.
  for (const auto& [key, value] : Entries()) prefs[key] = Encode(value);
  // Invalid UTF-8 in a string value is written as U+FFFD rather than failing the whole save.
  return nlohmann::json{{"version", kVersion}, {"prefs", std::move(prefs)}}.dump(
      -1, ' ', false, nlohmann::json::error_handler_t::replace);
}

WebPrefStore::~WebPrefStore() {
  if (area_ && unsaved_) Save();
  // A successful Save has cleared unsaved_, so this reports only changes that did not reach the
  // area.
  if (unsaved_) Log::Error("prefs: closing with unsaved changes in \"{}\" ({})", entry_, problem_);
}

void WebPrefStore::Save() {
  if (!area_) {
    unsaved_ = true;
    return;
  }
  std::string why;
  if (area_->Set(entry_, Document(), &why)) {
    if (unsaved_) Log::Info("prefs: the browser's storage takes writes again; earlier unsaved changes are saved");
    unsaved_ = false;
    problem_.clear();
    return;
  }
  // Once until it works again: a screen that keeps writing into a full storage must not flood the log.
  if (!unsaved_) Log::Error("prefs: could not save \"{}\" in the browser's storage: {}; the new values hold for this run", entry_, why);
  unsaved_ = true;
  problem_ = Reason(why);
}

void WebPrefStore::RetrySaving() {
  if (area_ && unsaved_) Save();
}

// The value is not used: Save writes what Entries() holds, so the map must already have the
// change.
void WebPrefStore::Persist(std::string_view key, const PrefValue&) {
  if (auto it = unreadable_.find(key); it != unreadable_.end()) unreadable_.erase(it);
  Save();
}

void WebPrefStore::Erase(std::string_view key) {
  // Otherwise Document would write the old text back and the key would survive its deletion.
  if (auto it = unreadable_.find(key); it != unreadable_.end()) unreadable_.erase(it);
  Save();
}

void WebPrefStore::PersistGroup(const std::vector<PendingWrite>& writes) {
  for (const PendingWrite& w : writes) {
    if (auto it = unreadable_.find(w.key); it != unreadable_.end()) unreadable_.erase(it);
  }
  // One Save for the whole group, after every key is cleared, so the area never sees half of it.
  Save();
}

}  // namespace md
