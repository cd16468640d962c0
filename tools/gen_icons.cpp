// md_gen_icons: paints the settings screen's control-mode icons.
//
//   md_gen_icons content/sprites
//
// Writes icon_tilt.png (a phone tilted, with an arrow), icon_wheel.png (a steering wheel) and
// icon_buttons.png (left and right arrows), 128 x 128, white on transparent so the screen can
// tint them (the chosen mode shows red).

#include "tools/picture_painter.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

namespace {

using md::paint::Capsule;
using md::paint::Circle;
using md::paint::Intersect;
using md::paint::Picture;
using md::paint::Polygon;
using md::paint::RoundBox;
using md::paint::Turn;
using md::paint::Union;
using glm::vec2;
using glm::vec4;

constexpr int kSize = 128;
const vec4 kWhite(1.0f, 1.0f, 1.0f, 1.0f);

void Tilt(Picture& pic) {
  const vec2 c(64, 70);
  pic.Fill([c](vec2 p) {
    const vec2 q = Turn(p, c, -22.0f);  // the phone leans to the right
    const float body = std::abs(RoundBox(q, c, vec2(22, 38), 8)) - 4.0f;
    const float home = Circle(q, c + vec2(0, 28), 4);
    return Union(body, home);
  }, kWhite);
  // An arrow over the top, leaning the same way.
  pic.Fill([](vec2 p) { return Intersect(std::abs(Circle(p, vec2(64, 78), 58)) - 3.5f, p.y - 36.0f); }, kWhite);
  pic.Fill([](vec2 p) { return Polygon(p, {{96, 30}, {120, 26}, {112, 50}}); }, kWhite);
}

void Wheel(Picture& pic) {
  const vec2 c(64, 64);
  pic.Fill([c](vec2 p) {
    float d = std::abs(Circle(p, c, 48)) - 7.0f;
    d = Union(d, Circle(p, c, 13));
    d = Union(d, Capsule(p, c, c + vec2(0, 44), 6));
    d = Union(d, Capsule(p, c, c + vec2(-40, -18), 6));
    d = Union(d, Capsule(p, c, c + vec2(40, -18), 6));
    return d;
  }, kWhite);
}

void Buttons(Picture& pic) {
  pic.Fill([](vec2 p) {
    const float left = Polygon(p, {{10, 64}, {54, 30}, {54, 98}}) - 3.0f;
    const float right = Polygon(p, {{118, 64}, {74, 98}, {74, 30}}) - 3.0f;
    return Union(left, right);
  }, kWhite);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const std::pair<const char*, std::function<void(Picture&)>> icons[] = {
      {"icon_tilt.png", Tilt}, {"icon_wheel.png", Wheel}, {"icon_buttons.png", Buttons}};
  for (const auto& [name, paint] : icons) {
    Picture pic(kSize, kSize);
    paint(pic);
    const auto file = dir / name;
    if (!pic.WritePng(file)) {
      std::fprintf(stderr, "cannot write %s\n", file.string().c_str());
      return 1;
    }
    std::printf("%s\n", file.string().c_str());
  }
  return 0;
}
