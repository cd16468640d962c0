// glTF models, text (.gltf) or binary (.glb): the first byte picks which.
#include "platform/render/mesh.h"
#include "tests/fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  md::fuzz::Quiet();
  if (size == 0) return 0;
  const char* name = data[0] & 1 ? "model.glb" : "model.gltf";
  std::string error;
  (void)md::Mesh::LoadGltf(md::fuzz::WriteScratch(name, data + 1, size - 1), &error);
  return 0;
}
