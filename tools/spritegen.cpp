// md_spritegen DIR: paints the game's UI icons (white, so an Image's colour tints them) into DIR:
// star_filled, star_empty, coin.

#include "tools/picture_painter.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <vector>

namespace {

using md::paint::Circle;
using md::paint::Picture;
using md::paint::Polygon;
using md::paint::RoundBox;
using md::paint::Subtract;
using glm::vec2;
using glm::vec4;

constexpr int kSize = 128;
const vec4 kWhite(1.0f, 1.0f, 1.0f, 1.0f);
const vec4 kShade(0.72f, 0.72f, 0.72f, 1.0f);  // darker detail, still tinted by the Image

std::vector<vec2> Star(float outer, float inner) {
  std::vector<vec2> p;
  for (int i = 0; i < 10; ++i) {
    const float r = (i % 2 == 0 ? outer : inner) * kSize;
    const float a = -std::numbers::pi_v<float> / 2 + i * std::numbers::pi_v<float> / 5;
    p.emplace_back(0.5f * kSize + r * std::cos(a), 0.53f * kSize + r * std::sin(a));
  }
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: md_spritegen DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);
  const auto star = Star(0.47f, 0.2f);
  const auto hole = Star(0.30f, 0.12f);
  const vec2 centre(kSize / 2.0f, kSize / 2.0f);
  bool ok = true;

  Picture filled(kSize, kSize);
  filled.Fill([&](vec2 p) { return Polygon(p, star); }, kWhite);
  ok &= filled.WritePng(dir / "star_filled.png");

  Picture empty(kSize, kSize);
  empty.Fill([&](vec2 p) { return Subtract(Polygon(p, star), Polygon(p, hole)); }, kWhite);
  ok &= empty.WritePng(dir / "star_empty.png");

  Picture coin(kSize, kSize);
  coin.Fill([&](vec2 p) { return Circle(p, centre, 0.47f * kSize); }, kWhite);
  coin.Fill([&](vec2 p) { return Subtract(Circle(p, centre, 0.36f * kSize), Circle(p, centre, 0.31f * kSize)); },
            kShade);  // the groove inside the rim
  // A raised bar across the face, so the coin reads at a glance.
  coin.Fill([&](vec2 p) { return RoundBox(p, centre, vec2(0.07f, 0.2f) * float(kSize), 2.0f); }, kShade);
  ok &= coin.WritePng(dir / "coin.png");

  if (!ok) {
    std::fprintf(stderr, "md_spritegen: could not write into %s\n", dir.string().c_str());
    return 1;
  }
  return 0;
}
