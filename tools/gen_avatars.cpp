// md_gen_avatars: paints the player avatars of the profile dialog and badge.
//
//   md_gen_avatars content/sprites
//
// Writes avatar_0.png ... avatar_5.png (256 x 256, transparent outside a round badge): six
// drivers, each with its own background, skin tone and headgear. Drawn from shapes, so the files
// come out the same on every run.

#include "tools/picture_painter.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

using md::paint::Capsule;
using md::paint::Circle;
using md::paint::Ellipse;
using md::paint::Intersect;
using md::paint::Picture;
using md::paint::RoundBox;
using md::paint::Subtract;
using md::paint::Union;
using glm::vec2;
using glm::vec4;

// Shape coordinates below are literals for a 256-unit canvas with y growing downwards, so changing
// this alone would not rescale the drawing.
constexpr int kSize = 256;
constexpr vec2 kCentre(128.0f, 128.0f);

// PaintHeadgear has a case for each value, but kRacingHelmet and kLongHair also steer PaintDriver,
// so a new style may need work in both.
enum class Headgear { kRacingHelmet, kCap, kShortHair, kLongHair, kFireHelmet, kBeanieBeard };

struct Driver {
  vec4 background;
  vec4 skin;
  vec4 shirt;
  // For kBeanieBeard this colours the beard; the hat has fixed colours.
  vec4 gear;  // hair or headgear
  Headgear headgear;
};

vec4 Rgb(float r, float g, float b) { return vec4(r, g, b, 1.0f); }

// A row's position is its file number: the first row becomes avatar_0.png, so reordering rows
// changes which driver a file shows.
const Driver kDrivers[] = {
    {Rgb(0.16f, 0.55f, 0.60f), Rgb(0.98f, 0.82f, 0.68f), Rgb(0.95f, 0.95f, 0.97f), Rgb(0.85f, 0.20f, 0.18f), Headgear::kRacingHelmet},
    {Rgb(0.93f, 0.55f, 0.20f), Rgb(0.62f, 0.42f, 0.28f), Rgb(0.20f, 0.35f, 0.70f), Rgb(0.16f, 0.62f, 0.33f), Headgear::kCap},
    {Rgb(0.45f, 0.32f, 0.70f), Rgb(0.95f, 0.76f, 0.60f), Rgb(0.98f, 0.78f, 0.20f), Rgb(0.30f, 0.20f, 0.12f), Headgear::kShortHair},
    {Rgb(0.20f, 0.60f, 0.35f), Rgb(0.87f, 0.66f, 0.50f), Rgb(0.80f, 0.22f, 0.20f), Rgb(0.55f, 0.27f, 0.10f), Headgear::kLongHair},
    {Rgb(0.80f, 0.28f, 0.25f), Rgb(0.76f, 0.55f, 0.38f), Rgb(0.12f, 0.15f, 0.21f), Rgb(0.98f, 0.78f, 0.20f), Headgear::kFireHelmet},
    {Rgb(0.22f, 0.42f, 0.78f), Rgb(0.45f, 0.30f, 0.20f), Rgb(0.16f, 0.62f, 0.33f), Rgb(0.12f, 0.12f, 0.14f), Headgear::kBeanieBeard},
};

const vec4 kDark = Rgb(0.10f, 0.10f, 0.13f);

// Later fills cover earlier ones: the shirt, from y 190, hides the neck's lower end, and the head,
// down to y 176, hides its top.
void PaintFace(Picture& pic, const Driver& d, const md::paint::Shape& badge, bool visor) {
  // Neck and shoulders.
  pic.Fill([](vec2 p) { return RoundBox(p, vec2(128, 178), vec2(20, 26), 8); }, d.skin * vec4(0.9f, 0.9f, 0.9f, 1.0f), badge);
  pic.Fill([](vec2 p) { return Ellipse(p, vec2(128, 268), vec2(100, 78)); }, d.shirt, badge);
  // Head and ears.
  pic.Fill([](vec2 p) {
    // The ears are centred on the head's left and right edges (128 - 50 and 128 + 50), so about
    // half of each sticks out.
    return Union(Ellipse(p, vec2(128, 118), vec2(50, 58)),
                 Union(Circle(p, vec2(78, 124), 11), Circle(p, vec2(178, 124), 11)));
  }, d.skin, badge);
  // The smile reaches y 151 but the helmet shell stops at 150, so a painted smile would peek out
  // below it.
  if (visor) return;
  // Eyes and smile.
  pic.Fill([](vec2 p) { return Union(Circle(p, vec2(108, 118), 6), Circle(p, vec2(148, 118), 6)); }, kDark);
  // A distance is negative inside a shape: abs(distance) - 3 turns the circle into a ring 6 wide,
  // and 138 - y keeps only the part below y 138.
  pic.Fill([](vec2 p) {
    return Intersect(std::abs(Circle(p, vec2(128, 126), 22)) - 3.0f, 138.0f - p.y);
  }, kDark);
}

void PaintHeadgear(Picture& pic, const Driver& d, const md::paint::Shape& badge) {
  // Darkens the colour but leaves alpha at 1: the cap's green of 0.62 becomes about 0.48.
  const vec4 shade = d.gear * vec4(0.78f, 0.78f, 0.78f, 1.0f);
  switch (d.headgear) {
    case Headgear::kRacingHelmet:
      // y - 150 keeps the part above y 150, which covers the ears and leaves the chin bare.
      pic.Fill([](vec2 p) { return Intersect(Ellipse(p, vec2(128, 112), vec2(64, 70)), p.y - 150.0f); }, d.gear, badge);
      pic.Fill([](vec2 p) { return RoundBox(p, vec2(128, 120), vec2(48, 15), 12); }, Rgb(0.12f, 0.16f, 0.24f));
      pic.Fill([](vec2 p) { return RoundBox(p, vec2(112, 114), vec2(20, 4), 4); }, vec4(1, 1, 1, 0.35f));
      pic.Fill([](vec2 p) { return Capsule(p, vec2(128, 48), vec2(128, 98), 6); }, vec4(1, 1, 1, 0.9f));
      break;
    case Headgear::kCap:
      pic.Fill([](vec2 p) { return Intersect(Ellipse(p, vec2(128, 92), vec2(54, 40)), p.y - 92.0f); }, d.gear, badge);
      // Centred 22 to the right of the head, so the cap's peak points to one side.
      pic.Fill([](vec2 p) { return Ellipse(p, vec2(150, 94), vec2(58, 10)); }, shade, badge);
      pic.Fill([](vec2 p) { return Circle(p, vec2(128, 54), 6); }, shade);
      break;
    case Headgear::kShortHair:
      // The cut-out sits 8 right of centre, so at y 112 it leaves hair on the left (x 80 to 90)
      // and none on the right.
      pic.Fill([](vec2 p) {
        return Subtract(Ellipse(p, vec2(128, 92), vec2(54, 44)), Ellipse(p, vec2(136, 112), vec2(46, 22)));
      }, d.gear, badge);
      break;
    case Headgear::kLongHair:
      // Behind the head first, then the fringe; the face is painted between them.
      break;
    case Headgear::kFireHelmet:
      // The brim goes first so that the dome, cut off at y 84, covers the middle of its upper
      // half.
      pic.Fill([](vec2 p) { return Ellipse(p, vec2(128, 84), vec2(86, 16)); }, shade, badge);
      pic.Fill([](vec2 p) { return Intersect(Ellipse(p, vec2(128, 84), vec2(56, 50)), p.y - 84.0f); }, d.gear, badge);
      pic.Fill([](vec2 p) { return RoundBox(p, vec2(128, 60), vec2(12, 16), 4); }, Rgb(0.95f, 0.95f, 0.97f));
      break;
    case Headgear::kBeanieBeard:
      // The beard is slightly wider and longer than the head, so no skin shows round the jaw; the
      // small ellipse leaves an opening for the mouth.
      pic.Fill([](vec2 p) {
        return Subtract(Intersect(Ellipse(p, vec2(128, 118), vec2(52, 60)), 128.0f - p.y),
                        Ellipse(p, vec2(128, 140), vec2(16, 7)));
      }, d.gear, badge);
      pic.Fill([](vec2 p) { return Intersect(Ellipse(p, vec2(128, 92), vec2(54, 46)), p.y - 90.0f); },
               Rgb(0.80f, 0.22f, 0.20f), badge);
      // Spans y 77 to 95, hiding the hat's straight cut at y 90.
      pic.Fill([](vec2 p) { return RoundBox(p, vec2(128, 86), vec2(56, 9), 6); }, Rgb(0.95f, 0.95f, 0.97f), badge);
      break;
  }
}

// Paints from back to front and returns whether the PNG was written.
bool PaintDriver(const Driver& d, const std::filesystem::path& file) {
  Picture pic(kSize, kSize);
  // The radius matches the outer edge of the rim painted last (121 + 3).
  const auto badge = [](vec2 p) { return Circle(p, kCentre, 124.0f); };
  pic.Fill(badge, d.background);
  // This highlight reaches past the disc at the upper left, so it needs the badge as its limit.
  pic.Fill([](vec2 p) { return Circle(p, vec2(100, 80), 90.0f); }, vec4(1, 1, 1, 0.08f), badge);
  if (d.headgear == Headgear::kLongHair) {
    // Must come before PaintFace, or this block of hair would cover the face.
    pic.Fill([](vec2 p) { return RoundBox(p, vec2(128, 132), vec2(64, 66), 40); }, d.gear, badge);
  }
  PaintFace(pic, d, badge, d.headgear == Headgear::kRacingHelmet);
  if (d.headgear == Headgear::kLongHair) {
    // The fringe must follow PaintFace to lie over the forehead; the cut-out keeps it clear of the
    // eyes.
    pic.Fill([](vec2 p) {
      return Subtract(Ellipse(p, vec2(128, 88), vec2(56, 40)), Ellipse(p, vec2(120, 106), vec2(54, 26)));
    }, d.gear, badge);
  }
  PaintHeadgear(pic, d, badge);
  // A light rim keeps the badge readable on any panel.
  pic.Fill([](vec2 p) { return std::abs(Circle(p, kCentre, 121.0f)) - 3.0f; }, vec4(1, 1, 1, 0.35f));
  return pic.WritePng(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  // With an error code this doesn't throw; if the folder can't be made, the first write fails and
  // reports it.
  std::filesystem::create_directories(dir, ec);
  int n = 0;
  for (const Driver& d : kDrivers) {
    const auto file = dir / ("avatar_" + std::to_string(n++) + ".png");
    // Stops at the first failure; avatars already written stay in the folder.
    if (!PaintDriver(d, file)) {
      std::fprintf(stderr, "cannot write %s\n", file.string().c_str());
      return 1;
    }
    std::printf("%s\n", file.string().c_str());
  }
  return 0;
}
