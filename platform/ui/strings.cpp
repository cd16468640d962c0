/*
 * Turns the English texts of scenes and code into the player's language. LoadTable reads and
 * checks one JSON file, Use makes the result the runtime's current table, and Show looks texts up
 * in that table through Translate. Until a Use succeeds, the table has no texts, so Show returns
 * its input unchanged.
 */
#include "platform/ui/strings.h"

#include "platform/log.h"
#include "platform/runtime.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <fstream>

namespace md {
namespace {

struct LanguageState {
  Strings::Table table{std::string(Strings::kSourceLanguage), "English", {}};
  std::filesystem::path dir;
};

LanguageState& State(Runtime& rt) { return rt.ModuleState<LanguageState>(); }

}  // namespace

std::vector<std::string> Strings::Languages(const std::filesystem::path& lang_dir) {
  std::vector<std::string> codes;
  std::error_code ec;
  // Passing the error code makes a directory that cannot be opened give an empty list instead of
  // an exception.
  for (const auto& entry : std::filesystem::directory_iterator(lang_dir, ec)) {
    if (entry.path().extension() == ".json") codes.push_back(entry.path().stem().string());
  }
  std::sort(codes.begin(), codes.end(), [](const std::string& a, const std::string& b) {
    // When exactly one side is the source code it goes first, so de, en, fr sorts as en, de, fr.
    if ((a == kSourceLanguage) != (b == kSourceLanguage)) return a == kSourceLanguage;
    return a < b;
  });
  return codes;
}

bool Strings::LoadTable(const std::filesystem::path& file, Table& out, std::string* error) {
  std::ifstream in(file);
  if (!in) {
    if (error) *error = "cannot read " + file.string();
    return false;
  }
  nlohmann::json j;
  try {
    in >> j;
  } catch (const nlohmann::json::exception& e) {
    if (error) *error = file.string() + ": " + e.what();
    return false;
  }
  // The contains test must precede the lookup, because operator[] on a non-const object would
  // insert a missing key. "texts" may be absent.
  if (!j.is_object() || !j.contains("name") || !j["name"].is_string() ||
      (j.contains("texts") && !j["texts"].is_object())) {
    if (error) *error = file.string() + ": expected {\"name\": \"...\", \"texts\": {\"English\": \"shown\", ...}}";
    return false;
  }
  // Filled locally and moved to out at the end, so a failure halfway leaves the caller's table
  // untouched.
  Table t;
  t.code = file.stem().string();
  t.name = j["name"].get<std::string>();
  const nlohmann::json texts = j.value("texts", nlohmann::json::object());
  for (const auto& [from, to] : texts.items()) {
    if (!to.is_string()) {
      if (error) *error = file.string() + ": the text for \"" + from + "\" is not a string";
      return false;
    }
    t.texts.emplace(from, to.get<std::string>());
  }
  out = std::move(t);
  return true;
}

bool Strings::Use(Runtime& rt, const std::filesystem::path& lang_dir, const std::string& code, std::string* error) {
  Table t;
  if (!LoadTable(lang_dir / (code + ".json"), t, error)) return false;
  LanguageState& s = State(rt);
  s.table = std::move(t);
  s.dir = lang_dir;
  Log::Info("Language: {} ({})", s.table.name, s.table.code);
  return true;
}

const std::string& Strings::Current(Runtime& rt) { return State(rt).table.code; }
const std::string& Strings::CurrentName(Runtime& rt) { return State(rt).table.name; }
const std::filesystem::path& Strings::LangDir(Runtime& rt) { return State(rt).dir; }

std::string Strings::Pattern(std::string_view text, std::vector<std::string>* numbers) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    // The cast matters for UTF-8 text: isdigit is undefined for negative char values. Each run
    // counts separately, so "1,000" becomes "{},{}" with the numbers 1 and 000.
    if (std::isdigit(static_cast<unsigned char>(text[i]))) {
      size_t j = i;
      while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
      if (numbers) numbers->emplace_back(text.substr(i, j - i));
      out += "{}";
      i = j;
    } else {
      out += text[i++];
    }
  }
  return out;
}

std::string Strings::Translate(const Table& table, std::string_view text) {
  if (table.texts.empty() || text.empty()) return std::string(text);
  // The exact text is tried before the pattern, so an entry for "LEVEL 1" wins over "LEVEL {}".
  if (auto it = table.texts.find(text); it != table.texts.end()) return it->second;
  std::vector<std::string> numbers;
  const std::string pattern = Pattern(text, &numbers);
  if (numbers.empty()) return std::string(text);
  auto it = table.texts.find(pattern);
  if (it == table.texts.end()) return std::string(text);
  std::string out;
  size_t next = 0;
  const std::string& shown = it->second;
  for (size_t i = 0; i < shown.size(); ++i) {
    // Numbers fill the placeholders from left to right. Placeholders beyond the last number stay
    // as literal {}, and numbers beyond the last placeholder are dropped.
    if (shown.compare(i, 2, "{}") == 0 && next < numbers.size()) {
      out += numbers[next++];
      ++i;
    } else {
      out += shown[i];
    }
  }
  return out;
}

std::string Strings::Show(Runtime& rt, std::string_view text) { return Translate(State(rt).table, text); }

}  // namespace md
