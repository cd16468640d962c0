// Remote settings documents, as the server or the data folder's file hands them over.
#include "platform/services/remote_settings.h"
#include "tests/fuzz/fuzz_common.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  md::fuzz::Quiet();
  md::RemoteSettingsStore store;
  std::string error;
  if (store.Apply(std::string_view(reinterpret_cast<const char*>(data), size), &error)) {
    for (const char* key : {"AdsAmount", "AdsSequence", "MainMenuSequence", "x"}) {
      (void)store.GetInt(key, 1);
      (void)store.GetString(key, "d");
    }
  }
  return 0;
}
