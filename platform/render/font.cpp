/*
 * Turns UTF-8 text into positioned quads over a glyph atlas. Layout decodes the string, breaks it
 * into lines and places glyphs; GlyphFor rasterises a glyph the first time a size asks for it and
 * packs it into the atlas in rows. A full atlas is wiped and refilled, and `generation_` tells
 * Layout that positions it has already handed out are stale. Fonts found by name are shared
 * through a cache that belongs to the runtime.
 */
#include "platform/render/font.h"

#include "platform/log.h"
#include "platform/render/assets.h"
#include "platform/runtime.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

namespace md {
namespace {

constexpr int kAtlasSize = 1024;

}  // namespace

struct Font::Impl {
  stbtt_fontinfo info;
};

// Defined here because destroying the unique_ptr needs the complete Impl.
Font::~Font() = default;

std::vector<uint32_t> DecodeUtf8(std::string_view s) {
  std::vector<uint32_t> out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The leading bits give the sequence length; 0 marks a stray continuation byte or an invalid
    // lead.
    int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
      // One mark for a bad lead byte and the continuation bytes that trail it.
      out.push_back(0xFFFD);
      ++i;
      while (i < s.size() && (static_cast<unsigned char>(s[i]) >> 6) == 0x2) ++i;
      continue;
    }
    // The mask strips the length bits: for C3 A9 it leaves 3, and the loop makes (3 << 6) | 0x29 =
    // 0xE9.
    uint32_t cp = len == 1 ? c : c & (0x7F >> len);
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc >> 6) != 0x2) ok = false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Skips only the lead byte, so characters wrongly taken as continuations are read again: E2 41
    // 42 gives U+FFFD, 'A', 'B'.
    if (!ok || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += len;
  }
  return out;
}

std::shared_ptr<Font> Font::Load(const std::filesystem::path& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot open font " + path.string();
    return nullptr;
  }
  std::shared_ptr<Font> f(new Font());
  // stbtt_fontinfo points into these bytes instead of copying them, so `data_` must stay unchanged
  // for as long as the font lives.
  f->data_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  f->impl_ = std::make_unique<Impl>();
  const int offset = stbtt_GetFontOffsetForIndex(f->data_.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&f->impl_->info, f->data_.data(), offset)) {
    if (error) *error = path.string() + ": not a TrueType font";
    return nullptr;
  }
  Image atlas;
  atlas.width = atlas.height = kAtlasSize;
  atlas.rgba.assign(static_cast<size_t>(kAtlasSize) * kAtlasSize, 0);  // one byte a pixel
  f->atlas_ = Texture::FromImage(path.stem().string() + " atlas", std::move(atlas));
  f->atlas_->format = TextureFormat::kR8;
  // Glyphs lie one pixel apart, so smaller mip levels would blend neighbours together.
  f->atlas_->mipmaps = false;
  f->atlas_->wrap = TextureWrap::kClamp;
  return f;
}

namespace {
// Per runtime: the glyph atlases go with the game that drew them.
struct FontCache {
  // The transparent comparator lets Get look up a string_view without building a string.
  std::map<std::string, std::shared_ptr<Font>, std::less<>> fonts;
  std::set<std::string, std::less<>> warned;
};
}  // namespace

std::shared_ptr<Font> Font::Get(std::string_view name) {
  FontCache scratch;  // no runtime: load uncached
  FontCache* cache = Runtime::CurrentModuleState<FontCache>();
  auto& fonts = (cache ? *cache : scratch).fonts;
  auto& warned = (cache ? *cache : scratch).warned;
  if (auto it = fonts.find(name); it != fonts.end()) return it->second;
  std::string file = name.empty() ? "DejaVuSans" : name == "Bold" ? "DejaVuSans-Bold" : std::string(name);
  std::string why;
  auto font = Load(Assets::Resolve("fonts/" + file + ".ttf"), &why);
  if (!font) {
    if (name.empty()) {
      // No font at all: every text draws nothing rather than crash. Said once.
      if (warned.insert("").second) Log::Error("Font: {}", why);
      return nullptr;
    }
    if (warned.insert(std::string(name)).second) Log::Warn("Font: {}; using the default font", why);
    // Recurses at most once, since the empty name returns above when it fails.
    font = Get("");
  }
  // A missing name is stored with the fallback it got, so its file is not tried again.
  fonts.emplace(std::string(name), font);
  return font;
}

// Gives 0, the font's missing-glyph entry, for a character the font lacks.
int Font::GlyphIndex(uint32_t codepoint) const {
  return stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(codepoint));
}

float Font::LineHeight(float px) const {
  int ascent, descent, gap;
  stbtt_GetFontVMetrics(&impl_->info, &ascent, &descent, &gap);
  // Descent is negative, so subtracting it adds height: ascent 1900, descent -480 and gap 0 on a
  // 2048 unit em make 18.6 pixels at size 16.
  return (ascent - descent + gap) * stbtt_ScaleForMappingEmToPixels(&impl_->info, px);
}

float Font::Ascent(float px) const {
  int ascent, descent, gap;
  stbtt_GetFontVMetrics(&impl_->info, &ascent, &descent, &gap);
  return ascent * stbtt_ScaleForMappingEmToPixels(&impl_->info, px);
}

float Font::Kern(int a, int b, int px) const {
  return stbtt_GetGlyphKernAdvance(&impl_->info, a, b) * stbtt_ScaleForMappingEmToPixels(&impl_->info, static_cast<float>(px));
}

// Returns the cached glyph or rasterises it into the atlas. The reference survives later
// insertions but not an atlas restart, so use it before the next call.
const Font::Glyph& Font::GlyphFor(int glyph_index, int px) {
  // The size takes the low 16 bits and must fit them: glyph 5 at size 20 has key 5 * 65536 + 20 =
  // 327700.
  const uint64_t key = (static_cast<uint64_t>(glyph_index) << 16) | static_cast<uint64_t>(px);
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
  const float scale = stbtt_ScaleForMappingEmToPixels(&impl_->info, static_cast<float>(px));
  int advance = 0, bearing = 0;
  stbtt_GetGlyphHMetrics(&impl_->info, glyph_index, &advance, &bearing);
  int x0, y0, x1, y1;
  stbtt_GetGlyphBitmapBox(&impl_->info, glyph_index, scale, scale, &x0, &y0, &x1, &y1);
  Glyph g;
  g.advance = advance * scale;
  const int w = x1 - x0, h = y1 - y0;
  // Blank glyphs such as the space, and ones too big for the atlas, are cached with their advance
  // alone; their zero size tells LayoutPass to draw nothing.
  if (w > 0 && h > 0 && w < kAtlasSize - 2 && h < kAtlasSize - 2) {
    // No room left in this row: the next starts below its tallest glyph plus a one pixel gap, so a
    // row at 1 with height 20 is followed by one at 22.
    if (shelf_x_ + w + 1 > kAtlasSize) {
      shelf_x_ = 1;
      shelf_y_ += shelf_h_ + 1;
      shelf_h_ = 0;
    }
    if (shelf_y_ + h + 1 > kAtlasSize) {
      // Full: start over. Glyphs of this frame that were placed before are re-made on demand.
      glyphs_.clear();
      std::fill(atlas_->MutableImage().rgba.begin(), atlas_->MutableImage().rgba.end(), 0);
      shelf_x_ = shelf_y_ = 1;
      shelf_h_ = 0;
      // Texture coordinates handed out before this point now show cleared or reused cells.
      ++generation_;
      Log::Debug("Font: glyph atlas full, starting over");
    }
    std::vector<uint8_t> bitmap(static_cast<size_t>(w) * h);
    stbtt_MakeGlyphBitmap(&impl_->info, bitmap.data(), w, h, w, scale, scale, glyph_index);
    Image& img = atlas_->MutableImage();
    for (int y = 0; y < h; ++y) {
      // Copied row by row, because an atlas row is longer than a bitmap row.
      std::copy_n(&bitmap[static_cast<size_t>(y) * w], w,
                  &img.rgba[static_cast<size_t>(shelf_y_ + y) * kAtlasSize + static_cast<size_t>(shelf_x_)]);
    }
    atlas_->MarkChanged();
    g.offset = Vec2(static_cast<float>(x0), static_cast<float>(y0));
    g.size = Vec2(static_cast<float>(w), static_cast<float>(h));
    g.uv_min = Vec2(static_cast<float>(shelf_x_), static_cast<float>(shelf_y_)) / static_cast<float>(kAtlasSize);
    g.uv_max = Vec2(static_cast<float>(shelf_x_ + w), static_cast<float>(shelf_y_ + h)) / static_cast<float>(kAtlasSize);
    shelf_x_ += w + 1;
    shelf_h_ = std::max(shelf_h_, h);
  }
  return glyphs_.emplace(key, g).first->second;
}

// Rounds to the whole size that glyphs are cached at, so 14.6 is measured as 15. Measuring also
// rasterises the glyphs, and so can restart the atlas.
float Font::Measure(std::string_view utf8, float px) {
  const int size = std::max(1, static_cast<int>(std::lround(px)));
  float width = 0.0f;
  int prev = 0;
  for (uint32_t cp : DecodeUtf8(utf8)) {
    const int gi = GlyphIndex(cp);
    if (prev) width += Kern(prev, gi, size);
    width += GlyphFor(gi, size).advance;
    prev = gi;
  }
  return width;
}

TextLayout Font::Layout(std::string_view utf8, float px, Vec2 origin, Vec2 box, float h, float v, bool wrap) {
  const int generation = generation_;
  TextLayout out = LayoutPass(utf8, px, origin, box, h, v, wrap);
  // The atlas started over part way, so the earlier glyphs point at cleared cells: once more
  // into the fresh atlas (a text that alone overflows it draws what fits).
  if (generation != generation_) out = LayoutPass(utf8, px, origin, box, h, v, wrap);
  return out;
}

// Works in two passes over the decoded text: the first cuts it into half-open ranges with their
// widths, the second places each range once the block's size is known. Both fetch glyphs, so
// either can restart the atlas.
TextLayout Font::LayoutPass(std::string_view utf8, float px, Vec2 origin, Vec2 box, float h, float v, bool wrap) {
  TextLayout out;
  const int size = std::clamp(static_cast<int>(std::lround(px)), 1, 512);
  const float fsize = static_cast<float>(size);
  const std::vector<uint32_t> cps = DecodeUtf8(utf8);

  // Break into lines of glyph indices with their widths.
  struct Line {
    size_t begin, end;  // into cps
    float width;
  };
  std::vector<Line> lines;
  // The first glyph of a line gets no kerning against the end of the line before.
  auto advance_of = [&](size_t i, size_t line_begin) {
    const int gi = GlyphIndex(cps[i]);
    float a = GlyphFor(gi, size).advance;
    if (i > line_begin) a += Kern(GlyphIndex(cps[i - 1]), gi, size);
    return a;
  };
  size_t begin = 0;
  // `<=` gives empty text one line, and text ending in a line break a last empty one.
  while (begin <= cps.size()) {
    float width = 0.0f;
    size_t i = begin;
    size_t last_space = SIZE_MAX;
    float width_at_space = 0.0f;
    bool broke = false;
    for (; i < cps.size(); ++i) {
      if (cps[i] == '\n') break;
      const float a = advance_of(i, begin);
      // `i > begin` puts at least one glyph on each wrapped line; without it a box narrower than a
      // glyph would loop forever. The half pixel absorbs rounding in the summed widths.
      if (wrap && width + a > box.x + 0.5f && i > begin) {
        if (cps[i] == ' ') {  // a space at the edge: break there
          lines.push_back({begin, i, width});
          begin = i + 1;
          broke = true;
          break;
        }
        // Goes back to the last space and drops it. With advances of 10 and a box of 40, "ab cd"
        // overflows at 'd', so "ab" ends with width 20 and the next line starts at 'c'.
        if (last_space != SIZE_MAX) {
          lines.push_back({begin, last_space, width_at_space});
          begin = last_space + 1;
        } else {
          // One word fills the whole line, so it is cut before the glyph that overflowed.
          lines.push_back({begin, i, width});
          begin = i;
        }
        broke = true;
        break;
      }
      if (cps[i] == ' ') {
        last_space = i;
        // Taken before the space's own advance is added, so a trailing space does not shift
        // aligned lines.
        width_at_space = width;
      }
      width += a;
    }
    if (broke) continue;
    lines.push_back({begin, i, width});
    if (i >= cps.size()) break;
    begin = i + 1;  // past the line break
  }

  const float line_height = LineHeight(fsize);
  const float block_height = line_height * static_cast<float>(lines.size());
  float widest = 0.0f;
  for (const Line& l : lines) widest = std::max(widest, l.width);
  out.lines = static_cast<int>(lines.size());
  out.size = Vec2(widest, block_height);
  // Whole pixels keep small text crisp.
  float y = std::round(origin.y + (box.y - block_height) * v) + std::round(Ascent(fsize));
  for (const Line& l : lines) {
    // `h` shares out the spare width: a 60 pixel line centred in a box of 100 starts 20 in.
    float x = std::round(origin.x + (box.x - l.width) * h);
    int prev = 0;
    for (size_t i = l.begin; i < l.end; ++i) {
      const int gi = GlyphIndex(cps[i]);
      if (prev) x += Kern(prev, gi, size);
      const Glyph& g = GlyphFor(gi, size);
      if (g.size.x > 0) {
        PlacedGlyph pg;
        // Only the drawn position is rounded; the pen keeps its fraction, so rounding errors do
        // not add up along the line.
        pg.min = Vec2(std::round(x) + g.offset.x, y + g.offset.y);
        pg.max = pg.min + g.size;
        pg.uv_min = g.uv_min;
        pg.uv_max = g.uv_max;
        out.glyphs.push_back(pg);
      }
      x += g.advance;
      prev = gi;
    }
    y += line_height;
  }
  return out;
}

}  // namespace md
