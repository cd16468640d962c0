// Child process of the preference crash test: opens the store in a folder and writes to it until
// it is killed.
//
//   prefs_writer <data dir> <seed>
//
// Output, one flushed line at a time, so the parent always knows what may be in flight:
//   ready                    the store is open
//   > I <key> <int>          about to set an int (F: float in %a notation, S: string to end of
//   > D <key>                line, D: delete)
//   ok                       the operation above has committed
// Exits with 3 when the store was damaged or unusable at open (a kill must never cause that) and
// with 4 when a write failed.

#include "platform/log.h"
#include "platform/sqlite/sqlite_prefs.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

void Line(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

std::string RandomText(std::mt19937& rng) {
  static constexpr char kChars[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 _-.";
  // Mostly short values; now and then one that spills over a database page.
  const std::size_t length = rng() % 10 == 0 ? 2000 + rng() % 6000 : rng() % 64;
  std::string s(length, ' ');
  for (char& c : s) c = kChars[rng() % (sizeof kChars - 1)];
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: prefs_writer <data dir> <seed>\n");
    return 2;
  }
  md::Log::SetConsoleLevel(md::LogLevel::kWarning);
  auto store = md::SqlitePrefStore::Open(argv[1]);
  for (const md::LogRecord& r : md::Log::Journal()) {
    if (r.level == md::LogLevel::kError) return 3;
  }
  if (!store->Persistent()) return 3;
  Line("ready");

  std::mt19937 rng(static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)));
  for (;;) {
    const std::string key = fmt::format("k{}", rng() % 48);
    const unsigned op = rng() % 100;
    if (op < 5) {
      Line(fmt::format("> D {}", key));
      store->DeleteKey(key);
    } else if (op < 6) {
      store->Flush();  // checkpoints land under the kill too
      continue;
    } else if (op < 38) {
      const auto value = static_cast<int32_t>(rng());
      Line(fmt::format("> I {} {}", key, value));
      store->SetInt(key, value);
    } else if (op < 70) {
      const float value = static_cast<float>(static_cast<int32_t>(rng())) / 1024.0f;
      char text[64];
      std::snprintf(text, sizeof text, "%a", static_cast<double>(value));
      Line(fmt::format("> F {} {}", key, text));
      store->SetFloat(key, value);
    } else {
      const std::string value = RandomText(rng);
      Line(fmt::format("> S {} {}", key, value));
      store->SetString(key, value);
    }
    if (!store->Unsaved().empty()) return 4;  // "ok" must mean committed
    Line("ok");
  }
}
