#pragma once
// The texts a player reads, in the player's language. Scenes and code write English; a
// language's table, content/lang/<code>.json, gives what is shown instead:
//
//   {"name": "Español", "texts": {"PLAY": "JUGAR", "LEVEL {}": "NIVEL {}"}}
//
// A run of digits in a text stands for {} in the table, so a text built with numbers ("LEVEL 3",
// "+50 FREE") needs one entry; the numbers go back in their order. A text the table lacks shows
// as written (the string-table test finds those). English has a table with a name and no texts.
// The choice is per game (runtime), and what the runner's `text` steps match stays the English.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace md {

class Runtime;

class Strings {
 public:
  static constexpr std::string_view kSourceLanguage = "en";

  // The language codes with a table in `lang_dir`, English first, then by code.
  static std::vector<std::string> Languages(const std::filesystem::path& lang_dir);
  // Shows `code` from now on; false with the reason (nothing changes) when its table is missing
  // or malformed.
  static bool Use(Runtime& rt, const std::filesystem::path& lang_dir, const std::string& code, std::string* error);
  static const std::string& Current(Runtime& rt);
  // The current language's own name for itself ("English", "Español").
  static const std::string& CurrentName(Runtime& rt);
  static const std::filesystem::path& LangDir(Runtime& rt);

  // What the player sees for the English `text`.
  static std::string Show(Runtime& rt, std::string_view text);

  // A loaded table, for tools and tests: texts keyed by pattern.
  struct Table {
    std::string code;
    std::string name;
    std::map<std::string, std::string, std::less<>> texts;
  };
  static bool LoadTable(const std::filesystem::path& file, Table& out, std::string* error);
  // `text` with each run of digits as {} and the runs in order.
  static std::string Pattern(std::string_view text, std::vector<std::string>* numbers = nullptr);
  static std::string Translate(const Table& table, std::string_view text);
};

}  // namespace md
