#pragma once
// A tiny painter for the pictures our generators make: shapes given as signed distance
// functions (negative inside, in pixels), filled with antialiased edges and laid over each other
// in straight-alpha RGBA, written as PNG. The same input gives the same bytes on every run.

#include <glm/glm.hpp>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace md::paint {

using glm::vec2;
using glm::vec4;

using Shape = std::function<float(vec2)>;

inline float Circle(vec2 p, vec2 c, float r) { return glm::length(p - c) - r; }

// An axis-aligned ellipse; the distance is approximate but exact enough for a one-pixel edge.
inline float Ellipse(vec2 p, vec2 c, vec2 r) {
  const vec2 q = (p - c) / r;
  const float k = glm::length(q);
  return (k - 1.0f) * std::min(r.x, r.y);
}

// A box of half size `h` centred at `c` with corners rounded by `radius`.
inline float RoundBox(vec2 p, vec2 c, vec2 h, float radius) {
  const vec2 q = glm::abs(p - c) - h + vec2(radius);
  return glm::length(glm::max(q, vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

// A line from a to b with round ends, `r` thick on each side.
inline float Capsule(vec2 p, vec2 a, vec2 b, float r) {
  const vec2 pa = p - a, ba = b - a;
  const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
  return glm::length(pa - ba * h) - r;
}

// A convex polygon given counter-clockwise (y down: clockwise on screen).
inline float Polygon(vec2 p, const std::vector<vec2>& v) {
  float d = glm::dot(p - v[0], p - v[0]);
  float s = 1.0f;
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
    const vec2 e = v[j] - v[i], w = p - v[i];
    const vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
    d = std::min(d, glm::dot(b, b));
    const bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}

inline float Union(float a, float b) { return std::min(a, b); }
inline float Intersect(float a, float b) { return std::max(a, b); }
inline float Subtract(float a, float b) { return std::max(a, -b); }

// `p` turned by `degrees` about `c` (to draw a shape turned the other way).
inline vec2 Turn(vec2 p, vec2 c, float degrees) {
  const float a = glm::radians(degrees);
  const vec2 d = p - c;
  return c + vec2(d.x * std::cos(a) - d.y * std::sin(a), d.x * std::sin(a) + d.y * std::cos(a));
}

class Picture {
 public:
  // Shapes are drawn in units of 1/`scale` pixel, so one drawing makes a sharper, bigger picture.
  Picture(int width, int height, float scale = 1.0f)
      : w_(width), h_(height), scale_(scale), px_(static_cast<size_t>(width * height)) {}

  int width() const { return w_; }
  int height() const { return h_; }

  // Lays `colour` over the picture where `shape` is, optionally only inside `clip`.
  void Fill(const Shape& shape, vec4 colour, const Shape& clip = {}) {
    for (int y = 0; y < h_; ++y) {
      for (int x = 0; x < w_; ++x) {
        const vec2 p = vec2(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f) / scale_;
        float cover = Coverage(shape(p) * scale_);
        if (clip && cover > 0.0f) cover *= Coverage(clip(p) * scale_);
        if (cover <= 0.0f) continue;
        Over(px_[static_cast<size_t>(y * w_ + x)], vec4(vec3(colour), colour.a * cover));
      }
    }
  }

  bool WritePng(const std::filesystem::path& file) const {
    const std::vector<unsigned char> bytes = Rgba();
    return stbi_write_png(file.string().c_str(), w_, h_, 4, bytes.data(), w_ * 4) != 0;
  }

  // The picture as 8-bit RGBA rows, top row first.
  std::vector<unsigned char> Rgba() const {
    std::vector<unsigned char> bytes(px_.size() * 4);
    for (size_t i = 0; i < px_.size(); ++i) {
      for (int k = 0; k < 4; ++k) {
        bytes[i * 4 + static_cast<size_t>(k)] =
            static_cast<unsigned char>(std::lround(std::clamp(px_[i][k], 0.0f, 1.0f) * 255.0f));
      }
    }
    return bytes;
  }

  // The encoded file in memory: PNG, or JPEG (opaque, at `quality`) when `jpeg` is set.
  std::string Encode(bool jpeg = false, int quality = 90) const {
    std::string out;
    auto sink = [](void* ctx, void* data, int size) {
      static_cast<std::string*>(ctx)->append(static_cast<const char*>(data), static_cast<size_t>(size));
    };
    const std::vector<unsigned char> bytes = Rgba();
    if (jpeg) {
      stbi_write_jpg_to_func(sink, &out, w_, h_, 4, bytes.data(), quality);
    } else {
      stbi_write_png_to_func(sink, &out, w_, h_, 4, bytes.data(), w_ * 4);
    }
    return out;
  }

 private:
  using vec3 = glm::vec3;
  static float Coverage(float d) { return std::clamp(0.5f - d, 0.0f, 1.0f); }
  static void Over(vec4& dst, vec4 src) {
    const float a = src.a + dst.a * (1.0f - src.a);
    if (a <= 0.0f) return;
    const vec3 c = (vec3(src) * src.a + vec3(dst) * dst.a * (1.0f - src.a)) / a;
    dst = vec4(c, a);
  }

  int w_, h_;
  float scale_;
  std::vector<vec4> px_;
};

}  // namespace md::paint
