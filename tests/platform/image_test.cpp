/*
 * Tests decoding images from memory: a small PNG is written, read back and decoded, then a table
 * of bad inputs must each be refused with a fitting message. Several inputs are tiny files whose
 * headers claim enormous sizes, built by the byte helpers, so a refusal has to rest on the header.
 */
#include "platform/render/image.h"
#include "tests/platform/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace md {
namespace {

std::vector<uint8_t> Bytes(std::initializer_list<int> list) {
  std::vector<uint8_t> out;
  for (int b : list) out.push_back(static_cast<uint8_t>(b));
  return out;
}

std::vector<uint8_t> Text(const std::string& s) { return {s.begin(), s.end()}; }

// A PNG signature and header chunk, with no pixels: all a decoder needs to size its buffer.
std::vector<uint8_t> PngHeader(uint32_t w, uint32_t h) {
  auto b = Bytes({0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 'I', 'H', 'D', 'R'});
  // PNG stores width and height with the highest byte first, hence the shifts of 24, 16, 8 and 0.
  for (uint32_t v : {w, h}) {
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<uint8_t>(v >> shift));
  }
  for (int v : {8, 6, 0, 0, 0, 0, 0, 0, 0}) b.push_back(static_cast<uint8_t>(v));
  return b;
}

TEST(DecodeImage, ReadsPngAndRefusesOtherFormatsAndHugeSizesBeforeDecoding) {
  testing::TempDir dir;
  Image small;
  small.width = 3;
  small.height = 2;
  small.rgba.assign(3 * 2 * 4, 200);
  std::string error;
  ASSERT_TRUE(WritePng(dir / "small.png", small, &error)) << error;
  std::ifstream in(dir / "small.png", std::ios::binary);
  // The extra parentheses around the first iterator keep the line from being parsed as a function
  // declaration.
  const std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Image decoded;
  ASSERT_TRUE(DecodeImage(png, decoded, &error)) << error;
  EXPECT_EQ(decoded.width, 3);
  EXPECT_EQ(decoded.height, 2);

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* error;
  };
  // 8000 x 8000 at four bytes a pixel is 256 million bytes, which is refused for its total. 9000 x
  // 16 needs just 576,000 bytes, so there it is the width that is too large. The cut PNG keeps 12
  // bytes, the signature and one length field, so it is recognised as a PNG but cannot be read.
  const Case cases[] = {
      // A 19-byte PNM header asks for 30000 x 30000 pixels (2.7 GB): not a format we take.
      {"pnm", Text("P6\n30000 30000\n255\n"), "not a PNG or JPEG image"},
      {"bmp", Text("BM\x3a\0\0\0\0\0\0\0\x36\0\0\0"), "not a PNG or JPEG image"},
      {"gif", Text("GIF89a\x01\0\x01\0\0\0\0"), "not a PNG or JPEG image"},
      {"png, 256 MB of pixels", PngHeader(8000, 8000), "8000x8000 pixels is larger"},
      {"png, 9 GB of pixels", PngHeader(48000, 48000), "not a readable"},
      {"png, too wide", PngHeader(9000, 16), "9000x16 pixels is larger"},
      {"jpeg, 65535 square",
       Bytes({0xff, 0xd8, 0xff, 0xc0, 0x00, 0x11, 8, 0xff, 0xff, 0xff, 0xff, 3, 1, 0x11, 0, 2, 0x11,
              0, 3, 0x11, 0}),
       "65535x65535 pixels is larger"},
      {"truncated png", std::vector<uint8_t>(png.begin(), png.begin() + 12), "not a readable"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Image out;
    error.clear();
    EXPECT_FALSE(DecodeImage(c.bytes, out, &error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    // A refused input must leave the image empty, so a caller never finds a size without pixels.
    EXPECT_TRUE(out.Empty());
  }
}

}  // namespace
}  // namespace md
