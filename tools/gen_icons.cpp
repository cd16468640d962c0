// md_gen_icons: paints the settings screen's control-mode icons and the mission's driving controls.
//
//   md_gen_icons content/sprites
//
// Writes icon_tilt.png (a phone tilted, with an arrow), icon_wheel.png (a steering wheel),
// icon_buttons.png (left and right arrows), icon_gas.png and icon_brake.png (pedals),
// icon_handbrake.png (the parking-brake sign), icon_steer_left/right.png (arrows) and
// icon_camera.png (the camera switch), 256 x 256,
// white on transparent so the screens can tint them (the chosen mode shows red).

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
using md::paint::Subtract;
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

// The driving controls' pictures: a pedal with grooves, a single arrow, the parking-brake sign.
float Grooves(vec2 p, vec2 c, vec2 half, int count) {
  float d = 1e9f;
  for (int i = 0; i < count; ++i) {
    const float y = c.y - half.y + (2.0f * half.y) * (static_cast<float>(i) + 0.5f) / static_cast<float>(count);
    d = Union(d, Capsule(p, vec2(c.x - half.x * 0.6f, y), vec2(c.x + half.x * 0.6f, y), 3.5f));
  }
  return d;
}

void Gas(Picture& pic) {
  const vec2 c(64, 64), half(26, 48);
  pic.Fill([=](vec2 p) { return Subtract(RoundBox(p, c, half, 10), Grooves(p, c, vec2(26, 40), 5)); }, kWhite);
}

void Brake(Picture& pic) {
  const vec2 c(64, 66), half(46, 30);
  pic.Fill([=](vec2 p) { return Subtract(RoundBox(p, c, half, 10), Grooves(p, c, vec2(46, 22), 3)); }, kWhite);
}

void Arrow(Picture& pic, bool right) {
  pic.Fill([right](vec2 p) {
    if (right) p.x = 128.0f - p.x;
    const float head = Polygon(p, {{14, 64}, {64, 22}, {64, 106}}) - 4.0f;
    const float shaft = RoundBox(p, vec2(84, 64), vec2(30, 16), 4);
    return Union(head, shaft);
  }, kWhite);
}

void Handbrake(Picture& pic) {
  const vec2 c(64, 64);
  pic.Fill([c](vec2 p) {
    float d = std::abs(Circle(p, c, 50)) - 6.0f;  // the ring round the letter
    // A "P": the upright and its bowl.
    d = Union(d, Capsule(p, vec2(50, 38), vec2(50, 92), 7));
    const float bowl = std::abs(RoundBox(p, vec2(64, 52), vec2(16, 14), 13)) - 6.5f;
    d = Union(d, Intersect(bowl, 50.0f - p.x));
    d = Union(d, Capsule(p, vec2(50, 38), vec2(64, 38), 6.5f));
    d = Union(d, Capsule(p, vec2(50, 66), vec2(64, 66), 6.5f));
    return d;
  }, kWhite);
}

// The camera switch: a camera body with its lens.
void Camera(Picture& pic) {
  pic.Fill([](vec2 p) {
    float d = RoundBox(p, vec2(64, 70), vec2(50, 34), 10);
    d = Union(d, RoundBox(p, vec2(52, 34), vec2(18, 8), 4));  // the viewfinder's hump
    d = Subtract(d, Circle(p, vec2(64, 72), 22));
    d = Union(d, Circle(p, vec2(64, 72), 13));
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
      {"icon_tilt.png", Tilt},
      {"icon_wheel.png", Wheel},
      {"icon_buttons.png", Buttons},
      {"icon_gas.png", Gas},
      {"icon_brake.png", Brake},
      {"icon_handbrake.png", Handbrake},
      {"icon_steer_left.png", [](Picture& pic) { Arrow(pic, false); }},
      {"icon_steer_right.png", [](Picture& pic) { Arrow(pic, true); }},
      {"icon_camera.png", Camera}};
  for (const auto& [name, paint] : icons) {
    // Drawn on a 128-unit grid at twice that: the steering wheel is shown large in a mission.
    Picture pic(kSize * 2, kSize * 2, 2.0f);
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
