// md_texgen DIR paints the world's surface textures into DIR: tiles that repeat without a seam,
// laid on the scenery in metres (a material's "_TileMetres"), mostly grey so that the material's
// colour and each object's tint give the district its colours:
//   asphalt.png      road and yard surface: grain, worn patches, cracks
//   pavement.png     paving slabs of 0.6 m
//   ground.png       grass, sand and dirt detail: mottling, clumps, pebbles
//   rock.png         cliffs and boulders: strata, cracks
//   water.png        ripples (the water components scroll it)
//   sea.png          open water seen from the shore: swells, their crests and chop
//   pool.png         the light a street lamp throws on the ground, fading out to its rim
//   facade.png       building walls, 4 x 4 windows of 3.2 m floors, by day (256 x 256)
//   facade_night.png the same walls at night: dark, with lit and unlit windows
// The same run gives the same bytes every time (hashes of the pixel, no random state).

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Rgb {
  float r, g, b;
};
Rgb operator*(Rgb a, float k) { return {a.r * k, a.g * k, a.b * k}; }
Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
Rgb Mix(Rgb a, Rgb b, float t) { return a * (1.0f - t) + b * t; }
Rgb Grey(float v) { return {v, v, v}; }

uint32_t Hash(int x, int y, int seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               static_cast<uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}
float Rand(int x, int y, int seed) { return static_cast<float>(Hash(x, y, seed) & 0xffffff) / 16777215.0f; }

int Wrap(int v, int period) { return ((v % period) + period) % period; }

// Value noise on a lattice of `period` cells across the tile, so it wraps at the tile's edge.
float Noise(float u, float v, int period, int seed) {
  const float x = u * static_cast<float>(period), y = v * static_cast<float>(period);
  const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
  const float fx = x - static_cast<float>(ix), fy = y - static_cast<float>(iy);
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  auto at = [&](int dx, int dy) { return Rand(Wrap(ix + dx, period), Wrap(iy + dy, period), seed); };
  const float a = at(0, 0) + (at(1, 0) - at(0, 0)) * sx;
  const float b = at(0, 1) + (at(1, 1) - at(0, 1)) * sx;
  return a + (b - a) * sy;
}

// Octaves of noise, -0.5..0.5 around zero.
float Fbm(float u, float v, int period, int octaves, int seed) {
  float sum = 0.0f, amp = 0.5f, norm = 0.0f;
  for (int o = 0; o < octaves; ++o) {
    sum += (Noise(u, v, period << o, seed + o * 17) - 0.5f) * amp;
    norm += amp;
    amp *= 0.5f;
  }
  return sum / norm;
}

class Tile {
 public:
  explicit Tile(int size) : n_(size), px_(static_cast<size_t>(size * size), Grey(0.0f)) {}
  int size() const { return n_; }
  // `paint(u, v, x, y)` with u, v in 0..1 (v down the picture) gives each pixel's colour.
  void Paint(const std::function<Rgb(float, float, int, int)>& paint) {
    for (int y = 0; y < n_; ++y) {
      for (int x = 0; x < n_; ++x) {
        const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(n_);
        const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(n_);
        px_[static_cast<size_t>(y * n_ + x)] = paint(u, v, x, y);
      }
    }
  }
  Rgb& At(int x, int y) { return px_[static_cast<size_t>(Wrap(y, n_) * n_ + Wrap(x, n_))]; }
  // Darkens (k < 1) or lightens a thin wandering line: a crack.
  void Crack(float x, float y, float heading, int steps, float k, int seed) {
    for (int s = 0; s < steps; ++s) {
      heading += (Rand(s, 0, seed) - 0.5f) * 0.9f;
      x += std::cos(heading);
      y += std::sin(heading);
      Rgb& p = At(static_cast<int>(x), static_cast<int>(y));
      p = p * k;
    }
  }
  // Each 2 x 2 block averaged into one pixel: details painted at twice the size come out smooth.
  Tile Halved() const {
    Tile h(n_ / 2);
    for (int y = 0; y < h.n_; ++y) {
      for (int x = 0; x < h.n_; ++x) {
        const auto at = [&](int dx, int dy) { return px_[static_cast<size_t>((2 * y + dy) * n_ + 2 * x + dx)]; };
        h.px_[static_cast<size_t>(y * h.n_ + x)] = (at(0, 0) + at(1, 0) + at(0, 1) + at(1, 1)) * 0.25f;
      }
    }
    return h;
  }
  bool Write(const std::filesystem::path& file) const {
    std::vector<unsigned char> bytes(px_.size() * 4);
    auto byte = [](float v) { return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    for (size_t i = 0; i < px_.size(); ++i) {
      bytes[i * 4 + 0] = byte(px_[i].r);
      bytes[i * 4 + 1] = byte(px_[i].g);
      bytes[i * 4 + 2] = byte(px_[i].b);
      bytes[i * 4 + 3] = 255;
    }
    return stbi_write_png(file.string().c_str(), n_, n_, 4, bytes.data(), n_ * 4) != 0;
  }

 private:
  int n_;
  std::vector<Rgb> px_;
};

Tile Asphalt() {
  Tile t(256);
  t.Paint([](float u, float v, int x, int y) {
    float g = 0.80f + Fbm(u, v, 4, 5, 11) * 0.16f;
    // Coarse aggregate: single light and dark grains.
    const float grain = Rand(x, y, 12);
    if (grain > 0.965f) g += 0.10f;
    if (grain < 0.03f) g -= 0.09f;
    // Worn and patched areas.
    g -= std::max(0.0f, Noise(u, v, 3, 13) - 0.62f) * 0.35f;
    return Grey(g);
  });
  // Repairs: two darker rectangles of fresh tarmac.
  for (int k = 0; k < 2; ++k) {
    const int x0 = static_cast<int>(Rand(k, 1, 14) * 256), y0 = static_cast<int>(Rand(k, 2, 14) * 256);
    const int w = 30 + static_cast<int>(Rand(k, 3, 14) * 40), h = 20 + static_cast<int>(Rand(k, 4, 14) * 60);
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) t.At(x, y) = t.At(x, y) * 0.95f;
  }
  for (int k = 0; k < 4; ++k)
    t.Crack(Rand(k, 5, 15) * 256, Rand(k, 6, 15) * 256, Rand(k, 7, 15) * 6.28f, 60 + k * 25, 0.8f, 16 + k);
  return t;
}

Tile Pavement() {
  Tile t(256);
  // 2.4 m: four slabs of 0.6 m each way, every other row offset by half a slab.
  t.Paint([](float u, float v, int, int) {
    const float sv = v * 4.0f;
    const int row = static_cast<int>(sv);
    const float su = u * 4.0f + (row % 2 ? 0.5f : 0.0f);
    const int col = static_cast<int>(su);
    const float fu = su - std::floor(su), fv = sv - std::floor(sv);
    const float edge = std::min(std::min(fu, 1 - fu), std::min(fv, 1 - fv));
    float g = 0.86f + (Rand(col % 4, row, 21) - 0.5f) * 0.08f + Fbm(u, v, 8, 3, 22) * 0.08f;
    if (edge < 0.018f) g *= 0.62f;
    else if (edge < 0.035f) g *= 0.92f;
    return Grey(g);
  });
  return t;
}

Tile Ground() {
  Tile t(256);
  t.Paint([](float u, float v, int x, int y) {
    float g = 0.80f + Fbm(u, v, 4, 5, 31) * 0.28f;
    g += (Noise(u, v, 2, 32) - 0.5f) * 0.12f;
    const float clump = Rand(x / 2, y / 2, 33);
    if (clump > 0.93f) g -= 0.14f;
    if (clump < 0.04f) g += 0.10f;
    // A faint warm and cool drift, so the tint does not read as one flat colour.
    const float w = Noise(u, v, 3, 34);
    return Rgb{g * (0.97f + w * 0.06f), g, g * (1.03f - w * 0.06f)};
  });
  return t;
}

Tile Rock() {
  Tile t(256);
  t.Paint([](float u, float v, int x, int y) {
    const float warp = Fbm(u, v, 3, 3, 41) * 3.0f;
    float g = 0.76f + 0.10f * std::sin((v * 9.0f + warp) * 6.2832f) + Fbm(u, v, 6, 4, 42) * 0.22f;
    if (Rand(x, y, 43) > 0.97f) g -= 0.08f;
    return Rgb{g * 1.02f, g, g * 0.96f};
  });
  for (int k = 0; k < 6; ++k)
    t.Crack(Rand(k, 1, 44) * 256, Rand(k, 2, 44) * 256, 1.2f + Rand(k, 3, 44), 50 + k * 10, 0.6f, 45 + k);
  return t;
}

Tile Water() {
  Tile t(256);
  t.Paint([](float u, float v, int, int) {
    const float a = Fbm(u, v, 3, 4, 51), b = Fbm(u + 0.37f, v, 5, 3, 52);
    // Bright crests where two swells cross, darker troughs between.
    const float crest = 1.0f - std::abs(std::sin((a * 2.5f + v * 3.0f) * 6.2832f));
    const float g = 0.78f + crest * crest * 0.22f + b * 0.12f;
    return Rgb{g * 0.96f, g, g};
  });
  return t;
}

// Dark between the swells and bright along their crests, so a tinted sea reads as water and not
// as a mirror of the sky; eight swells a tile, bent by noise so the rows do not look ruled.
Tile Sea() {
  Tile t(256);
  t.Paint([](float u, float v, int, int) {
    const float bend = Fbm(u, v, 3, 3, 61);
    const float swell = std::sin((v * 8.0f + bend * 2.2f) * 6.2832f);
    const float crest = std::pow(std::max(0.0f, swell), 8.0f);
    const float chop = Fbm(u, v, 16, 2, 62);
    const float g = std::clamp(0.52f + swell * 0.10f + crest * 0.40f + chop * 0.22f, 0.0f, 1.0f);
    return Rgb{g * 0.94f, g, g};
  });
  return t;
}

// Not a tile: one disc across the picture, laid on a disc's face (added to what is under it).
Tile Pool() {
  Tile t(128);
  t.Paint([](float u, float v, int, int) {
    const float r = std::min(1.0f, std::hypot(u - 0.5f, v - 0.5f) * 2.0f);
    const float k = (1.0f - r) * (1.0f - r) * (1.0f + 2.0f * r);  // smooth to 0 at the rim
    return Grey(k);
  });
  return t;
}

// 512 pixels = 12.8 m: 4 x 4 cells of 3.2 m, one window each; the picture's bottom edge is the
// building's ground line (the tiling counts metres up from the foot of the wall).
constexpr int kFacade = 512;
constexpr int kCell = kFacade / 4;
constexpr float kPxPerMetre = kCell / 3.2f;

struct WindowAt {
  bool inside, frame;
  float gu, gv;  // 0..1 across the glass
};

WindowAt Window(int x, int y) {
  const int cx = Wrap(x, kCell);
  const int cy = kCell - 1 - Wrap(y, kCell);  // up from the cell's floor
  const float mx = static_cast<float>(cx) / kPxPerMetre, my = static_cast<float>(cy) / kPxPerMetre;
  const float x0 = 0.7f, x1 = 2.5f, y0 = 1.05f, y1 = 2.65f, f = 0.09f;
  WindowAt w{};
  w.frame = mx >= x0 - f && mx <= x1 + f && my >= y0 - f && my <= y1 + f;
  w.inside = mx > x0 && mx < x1 && my > y0 && my < y1;
  w.gu = (mx - x0) / (x1 - x0);
  w.gv = (my - y0) / (y1 - y0);
  // The mullion down the middle.
  if (w.inside && std::abs(mx - (x0 + x1) / 2) < 0.04f) w.inside = false;
  return w;
}

Tile Facade(bool night) {
  Tile t(kFacade);
  t.Paint([night](float u, float v, int x, int y) -> Rgb {
    const int col = x / kCell, row = y / kCell;
    const int cy = kCell - 1 - (y % kCell);
    const float my = static_cast<float>(cy) / kPxPerMetre;
    const WindowAt w = Window(x, y);
    const float n = Fbm(u, v, 16, 3, 61) * 0.06f;
    if (night) {
      if (w.inside) {
        const float pick = Rand(col, row, 62);
        if (pick < 0.42f) return Mix(Rgb{1.0f, 0.84f, 0.52f}, Rgb{1.0f, 0.93f, 0.75f}, w.gv) * (0.9f + n);
        if (pick < 0.52f) return Mix(Rgb{0.62f, 0.74f, 0.95f}, Rgb{0.78f, 0.86f, 1.0f}, w.gv) * (0.9f + n);
        return Rgb{0.05f, 0.06f, 0.09f};
      }
      if (w.frame) return Grey(0.14f);
      return Grey(0.11f + n);
    }
    if (w.inside) {
      // Sky reflected in the glass, lighter towards a corner; some windows have blinds down.
      const float shine = std::clamp(w.gu * 0.5f + w.gv * 0.7f - 0.3f, 0.0f, 1.0f);
      Rgb glass = Mix(Rgb{0.20f, 0.26f, 0.34f}, Rgb{0.46f, 0.55f, 0.64f}, shine);
      if (Rand(col, row, 63) < 0.3f && w.gv > 0.45f) glass = Rgb{0.78f, 0.74f, 0.66f};
      return glass * (1.0f + n);
    }
    if (w.frame) return Grey(0.97f);
    float g = 0.9f + n;
    // The slab edge at each floor, and the shadow under each sill.
    if (my < 0.18f) g *= 0.86f;
    if (Window(x, y - static_cast<int>(0.12f * kPxPerMetre)).frame && !w.frame) g *= 0.8f;
    return Grey(g);
  });
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: md_texgen DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);
  bool ok = true;
  ok &= Asphalt().Write(dir / "asphalt.png");
  ok &= Pavement().Write(dir / "pavement.png");
  ok &= Ground().Write(dir / "ground.png");
  ok &= Rock().Write(dir / "rock.png");
  ok &= Water().Write(dir / "water.png");
  ok &= Sea().Write(dir / "sea.png");
  ok &= Pool().Write(dir / "pool.png");
  // Shipped at half the painted size: a quarter of the texels to fetch across a street of walls
  // on a phone, and the windows read the same from the road.
  ok &= Facade(false).Halved().Write(dir / "facade.png");
  ok &= Facade(true).Halved().Write(dir / "facade_night.png");
  if (!ok) {
    std::fprintf(stderr, "md_texgen: could not write into %s\n", dir.string().c_str());
    return 1;
  }
  return 0;
}
