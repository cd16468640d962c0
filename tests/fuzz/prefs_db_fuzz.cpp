// The preference database as found on the device: any bytes under prefs.db must open (or be
// moved aside), serve reads and take a write without crashing.
#include "platform/sqlite/sqlite_prefs.h"
#include "tests/fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  md::fuzz::Quiet();
  const auto dir = md::fuzz::Scratch() / "data";
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  std::filesystem::create_directories(dir, ec);
  md::fuzz::WriteScratch("data/prefs.db", data, size);
  auto store = md::SqlitePrefStore::Open(dir);
  (void)store->GetInt("TotalEarning");
  (void)store->GetString("playerName");
  store->SetInt("TotalEarning", 100);
  return 0;
}
