// md_gen_app_icon: paints the game's application icon (the desktop's menu entry, the window, the
// package) at every size a desktop asks for.
//
//   md_gen_app_icon dist/icons
//
// Writes <DIR>/<N>x<N>/com.missiondrive.game.png for N in 32, 48, 64, 128, 256 and 512: a road
// running to the horizon under a mission's map pin, on a rounded tile.

#include "tools/picture_painter.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

using md::paint::Circle;
using md::paint::Intersect;
using md::paint::Picture;
using md::paint::Polygon;
using md::paint::RoundBox;
using md::paint::Subtract;
using md::paint::Union;
using glm::vec2;
using glm::vec4;

// The tile every other shape stays inside, on a 128-unit grid.
float Tile(vec2 p) { return RoundBox(p, vec2(64, 64), vec2(60, 60), 26); }

void Paint(Picture& pic) {
  const float horizon = 66.0f;
  pic.Fill(Tile, vec4(0.33f, 0.64f, 0.93f, 1.0f));                                      // sky
  pic.Fill([&](vec2 p) { return Intersect(Tile(p), horizon - p.y); }, vec4(0.29f, 0.62f, 0.27f, 1.0f));  // fields
  const auto road = [&](vec2 p) { return Polygon(p, {{58, horizon}, {70, horizon}, {118, 128}, {10, 128}}); };
  pic.Fill([&](vec2 p) { return Intersect(Tile(p), road(p)); }, vec4(0.22f, 0.23f, 0.26f, 1.0f));
  // The centre line: dashes that grow towards the viewer.
  for (const auto& dash : {std::pair{70.0f, 78.0f}, std::pair{86.0f, 100.0f}, std::pair{110.0f, 128.0f}}) {
    const float top = dash.first, bottom = dash.second;
    const float ht = 0.8f + (top - horizon) * 0.07f, hb = 0.8f + (bottom - horizon) * 0.07f;
    pic.Fill([&, top, bottom, ht, hb](vec2 p) {
      return Intersect(Tile(p), Polygon(p, {{64 - ht, top}, {64 + ht, top}, {64 + hb, bottom}, {64 - hb, bottom}}));
    }, vec4(1.0f, 0.84f, 0.2f, 1.0f));
  }
  // The map pin: a head with a hole, pointing down at the road.
  const auto pin = [](vec2 p) {
    const float head = Circle(p, vec2(64, 36), 19);
    const float point = Polygon(p, {{47, 44}, {81, 44}, {64, 70}});
    return Subtract(Union(head, point), Circle(p, vec2(64, 36), 7.5f));
  };
  pic.Fill([&](vec2 p) { return pin(p) - 2.5f; }, vec4(1.0f, 1.0f, 1.0f, 1.0f));  // a white rim
  pic.Fill(pin, vec4(0.91f, 0.26f, 0.18f, 1.0f));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
    return 2;
  }
  for (const int size : {32, 48, 64, 128, 256, 512}) {
    const std::string edge = std::to_string(size);
    const auto dir = std::filesystem::path(argv[1]) / (edge + "x" + edge);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    Picture pic(size, size, static_cast<float>(size) / 128.0f);
    Paint(pic);
    const auto file = dir / "com.missiondrive.game.png";
    if (!pic.WritePng(file)) {
      std::fprintf(stderr, "cannot write %s\n", file.string().c_str());
      return 1;
    }
    std::printf("%s\n", file.string().c_str());
  }
  return 0;
}
