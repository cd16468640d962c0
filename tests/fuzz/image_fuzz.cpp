// Pictures: the promotion's downloads and the content's sprites.
#include "platform/render/image.h"
#include "tests/fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  md::fuzz::Quiet();
  md::Image image;
  std::string error;
  (void)md::DecodeImage(std::vector<uint8_t>(data, data + size), image, &error);
  return 0;
}
