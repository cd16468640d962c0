#pragma once
// Text: TrueType fonts rasterised on demand into one glyph atlas, and the layout of a string in
// a box (lines broken at spaces to fit the width, explicit line breaks, alignment).
//
// Fonts by name: "" is the game's default (DejaVu Sans), "Bold" its bold face; any other name is
// content/fonts/<name>.ttf. The shipped fonts are DejaVu (content/fonts/LICENSE).
// Sizes are in pixels (the em size); glyphs are cached per whole pixel size.

#include "platform/object.h"
#include "platform/render/texture.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace md {

// One glyph placed on screen (pixels, y down), with its part of the atlas.
struct PlacedGlyph {
  Vec2 min{0.0f};
  Vec2 max{0.0f};
  Vec2 uv_min{0.0f};
  Vec2 uv_max{0.0f};
};

struct TextLayout {
  std::vector<PlacedGlyph> glyphs;
  Vec2 size{0.0f};  // of the laid-out block
  int lines = 0;
};

class Font {
 public:
  ~Font();
  static std::shared_ptr<Font> Load(const std::filesystem::path& path, std::string* error);
  // By name (see above); an unknown name falls back to the default font, logged once.
  static std::shared_ptr<Font> Get(std::string_view name);

  float LineHeight(float px) const;
  float Ascent(float px) const;
  // Width of one line of text (no wrapping).
  float Measure(std::string_view utf8, float px);

  // Lays `utf8` out in the box at `origin` (top left, y down) of `box` size. h and v place the
  // block: 0 left / top, 0.5 centre, 1 right / bottom. With `wrap`, lines break at spaces to
  // fit the width (a word longer than the width breaks where it runs out).
  TextLayout Layout(std::string_view utf8, float px, Vec2 origin, Vec2 box, float h, float v, bool wrap);

  const std::shared_ptr<Texture>& atlas() const { return atlas_; }
  size_t cached_glyphs() const { return glyphs_.size(); }

 private:
  struct Glyph {
    Vec2 offset{0.0f};  // top left of the bitmap from the pen, pixels (y down)
    Vec2 size{0.0f};
    Vec2 uv_min{0.0f}, uv_max{0.0f};
    float advance = 0.0f;
  };
  struct Impl;
  Font() = default;
  const Glyph& GlyphFor(int glyph_index, int px);
  TextLayout LayoutPass(std::string_view utf8, float px, Vec2 origin, Vec2 box, float h, float v, bool wrap);
  float Kern(int a, int b, int px) const;
  int GlyphIndex(uint32_t codepoint) const;

  std::unique_ptr<Impl> impl_;
  std::vector<uint8_t> data_;
  std::shared_ptr<Texture> atlas_;
  std::unordered_map<uint64_t, Glyph> glyphs_;
  int shelf_x_ = 1, shelf_y_ = 1, shelf_h_ = 0;
  int generation_ = 0;  // counts atlas restarts
};

// Decodes UTF-8; a malformed byte reads as U+FFFD, so bad text never stops a screen drawing.
std::vector<uint32_t> DecodeUtf8(std::string_view text);

}  // namespace md
