// md_spritegen DIR: draws the game's UI icons (white, so an Image's colour tints them) as
// anti-aliased PNGs into DIR: star_filled, star_empty, coin.

#include <stb/stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 128;
constexpr int kSamples = 4;  // per axis, for smooth edges

using Shape = std::function<float(float x, float y)>;  // coverage 0..1 at a point in 0..1

std::array<std::array<float, 2>, 10> StarPoints(float outer, float inner) {
  std::array<std::array<float, 2>, 10> p{};
  for (int i = 0; i < 10; ++i) {
    const float r = i % 2 == 0 ? outer : inner;
    const float a = -std::numbers::pi_v<float> / 2 + i * std::numbers::pi_v<float> / 5;
    p[i] = {0.5f + r * std::cos(a), 0.53f + r * std::sin(a)};
  }
  return p;
}

bool InPolygon(const std::array<std::array<float, 2>, 10>& p, float x, float y) {
  bool in = false;
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
    if ((p[i][1] > y) != (p[j][1] > y) &&
        x < (p[j][0] - p[i][0]) * (y - p[i][1]) / (p[j][1] - p[i][1]) + p[i][0]) {
      in = !in;
    }
  }
  return in;
}

bool Write(const std::filesystem::path& file, const Shape& shape) {
  std::vector<uint8_t> rgba(kSize * kSize * 4);
  for (int py = 0; py < kSize; ++py) {
    for (int px = 0; px < kSize; ++px) {
      float cover = 0.0f, light = 0.0f;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          const float x = (px + (sx + 0.5f) / kSamples) / kSize;
          const float y = (py + (sy + 0.5f) / kSamples) / kSize;
          const float v = shape(x, y);  // > 1 marks a darker inner detail
          cover += v > 0 ? 1.0f : 0.0f;
          light += v > 1.0f ? 0.72f : (v > 0 ? 1.0f : 0.0f);
        }
      }
      const float n = kSamples * kSamples;
      const float a = cover / n;
      const float l = cover > 0 ? light / cover : 1.0f;
      uint8_t* o = &rgba[(py * kSize + px) * 4];
      o[0] = o[1] = o[2] = static_cast<uint8_t>(std::lround(255 * l));
      o[3] = static_cast<uint8_t>(std::lround(255 * a));
    }
  }
  return stbi_write_png(file.string().c_str(), kSize, kSize, 4, rgba.data(), kSize * 4) != 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: md_spritegen DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);
  const auto star = StarPoints(0.47f, 0.2f);
  const auto hole = StarPoints(0.30f, 0.12f);
  bool ok = true;
  ok &= Write(dir / "star_filled.png", [&](float x, float y) { return InPolygon(star, x, y) ? 1.0f : 0.0f; });
  ok &= Write(dir / "star_empty.png", [&](float x, float y) {
    return InPolygon(star, x, y) && !InPolygon(hole, x, y) ? 1.0f : 0.0f;
  });
  ok &= Write(dir / "coin.png", [&](float x, float y) {
    const float d = std::hypot(x - 0.5f, y - 0.5f);
    if (d > 0.47f) return 0.0f;
    if (d > 0.36f) return 1.0f;        // rim
    if (d > 0.31f) return 2.0f;        // groove
    // A raised bar across the face, so the coin reads at a glance.
    return std::abs(x - 0.5f) < 0.07f && std::abs(y - 0.5f) < 0.2f ? 2.0f : 1.0f;
  });
  if (!ok) {
    std::fprintf(stderr, "md_spritegen: could not write into %s\n", dir.string().c_str());
    return 1;
  }
  return 0;
}
