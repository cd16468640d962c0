// Configuration files of content/config/.
#include "platform/config.h"
#include "tests/fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  md::fuzz::Quiet();
  // A new store per input keeps one file's settings out of the next.
  md::ConfigStore config;
  (void)config.LoadFile(md::fuzz::WriteScratch("game.json", data, size));
  return 0;
}
