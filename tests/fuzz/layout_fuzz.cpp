// Scene layouts and templates (the levels are templates too), built the way a scene load builds
// them: every object, component field, template instance, override and reference.
#include "platform/scene_loader.h"
#include "tests/fuzz/fuzz_common.h"

#include <filesystem>
#include <fstream>

namespace {

const std::filesystem::path& Content() {
  static const std::filesystem::path dir = [] {
    const auto d = md::fuzz::Scratch() / "content";
    std::filesystem::create_directories(d / "scenes");
    std::filesystem::create_directories(d / "templates");
    std::filesystem::create_directories(d / "levels");
    std::ofstream(d / "scenes" / "build.json") << R"({"scenes": [{"name": "Fuzz", "file": "fuzz.json"}]})";
    return d;
  }();
  return dir;
}

}  // namespace

// The first byte picks where the rest goes: the scene, a shared template or a level; the other
// two places hold a small valid layout the input may instance.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  md::fuzz::Quiet();
  if (size == 0) return 0;
  const auto& content = Content();
  const std::filesystem::path places[] = {content / "scenes" / "fuzz.json", content / "templates" / "Shared.json",
                                          content / "levels" / "Level.json"};
  const std::string small[] = {R"({"objects": [{"template": "Shared"}, {"template": "Level"}]})",
                               R"({"name": "Shared", "components": [{"type": "RectTransform"}]})",
                               R"({"name": "Level", "children": [{"template": "Shared"}]})"};
  const size_t pick = data[0] % 3;
  for (size_t i = 0; i < 3; ++i) {
    std::ofstream out(places[i], std::ios::binary | std::ios::trunc);
    if (i == pick) out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    else out << small[i];
  }
  md::LayoutSceneSource source(content);
  (void)source.ValidateAll();
  return 0;
}
