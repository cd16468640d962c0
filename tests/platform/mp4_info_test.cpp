/*
 * Checks the MP4 header reader from two sides. One test encodes a real clip, reads its header and
 * then decodes the same bytes through a file, so header and decoder must agree on size, rate and
 * frame count. The other builds tiny MP4 files by hand, nesting boxes from the inside out, and
 * expects a refusal whose message names the cause. Messages are matched by a fragment, so changing
 * the reader's wording can break these tests.
 */
#include "platform/video/mp4_info.h"
#include "platform/video/video_file.h"
#include "tests/platform/temp_dir.h"
#include "tools/promo/catalogue.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace md {
namespace {

// The size counts its own eight header bytes and is written big-endian: the 8-byte ftyp body below
// gives 16, stored as 00 00 00 10. The type must be exactly four characters, or the body starts at
// the wrong offset.
std::vector<uint8_t> Box(const std::string& type, const std::vector<uint8_t>& body) {
  const uint32_t size = static_cast<uint32_t>(body.size() + 8);
  std::vector<uint8_t> out = {static_cast<uint8_t>(size >> 24), static_cast<uint8_t>(size >> 16),
                              static_cast<uint8_t>(size >> 8), static_cast<uint8_t>(size)};
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The promotion server's own clip, as the page gets it: what the header says must be what
// FFmpeg finds decoding it.
TEST(Mp4VideoInfo, ReadsThePromotionClipAsTheDecoderSeesIt) {
  promo_tool::VideoOptions o;
  o.width = 320;
  o.height = 180;
  o.fps = 30;
  o.seconds = 1.5;
  std::string error;
  const std::string clip = promo_tool::EncodeVideo(2, o, &error);
  ASSERT_FALSE(clip.empty()) << error;
  const std::vector<uint8_t> bytes(clip.begin(), clip.end());

  Mp4VideoInfo info;
  ASSERT_TRUE(ReadMp4VideoInfo(bytes, info, &error)) << error;
  EXPECT_EQ(info.width, 320);
  EXPECT_EQ(info.height, 180);
  // 1.5 s at 30 frames a second is 45 frames.
  EXPECT_EQ(info.frame_count, 45);
  EXPECT_NEAR(info.frame_rate, 30.0, 0.01);
  EXPECT_NEAR(info.duration, 1.5, 0.01);
  // Baseline-profile H.264, which every browser plays.
  EXPECT_EQ(info.codec.substr(0, 7), "avc1.42") << info.codec;

  testing::TempDir dir;
  // The unnamed stream closes at the end of this statement, so the whole clip is on disk before
  // Open reads it.
  std::ofstream(dir / "clip.mp4", std::ios::binary) << clip;
  auto file = VideoFile::Open(dir / "clip.mp4", &error);
  ASSERT_TRUE(file) << error;
  EXPECT_EQ(file->frame_count(), info.frame_count);
  EXPECT_EQ(file->width(), info.width);
  EXPECT_NEAR(file->frame_rate(), info.frame_rate, 0.01);
  Image picture;
  double pts = 0.0;
  int64_t decoded = 0;
  while (file->NextFrame(picture, &pts)) ++decoded;
  EXPECT_EQ(decoded, info.frame_count);

  // Cut anywhere before the end (the muxer writes its header last), the file says so.
  const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() / 2));
  EXPECT_FALSE(ReadMp4VideoInfo(cut, info, &error));
  EXPECT_NE(error.find("cut short"), std::string::npos) << error;
}

TEST(Mp4VideoInfo, RefusesWhatIsNoPlayableMp4WithItsReason) {
  const auto ftyp = Box("ftyp", {'i', 's', 'o', 'm', 0, 0, 2, 0});
  // A track whose handler is sound, not pictures.
  std::vector<uint8_t> hdlr_body(24, 0);
  // The handler type follows four bytes of version and flags and four reserved ones, hence offset
  // 8.
  hdlr_body[8] = 's', hdlr_body[9] = 'o', hdlr_body[10] = 'u', hdlr_body[11] = 'n';
  const auto sound_track = Box("trak", Box("mdia", Box("hdlr", hdlr_body)));
  // A picture track without its sample tables.
  hdlr_body[8] = 'v', hdlr_body[9] = 'i', hdlr_body[10] = 'd', hdlr_body[11] = 'e';
  const auto bare_picture_track = Box("trak", Box("mdia", Box("hdlr", hdlr_body)));
  auto huge = Box("moov", {});
  // Only the top size byte changes, 00 00 00 08 to 7f 00 00 08, while the box still holds just its
  // eight bytes.
  huge[0] = 0x7f;  // claims 2 GB

  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* reason;
  } cases[] = {
      {"empty", {}, "not an MP4 file"},
      {"a PNG", {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 'I', 'H', 'D', 'R'}, "not an MP4 file"},
      {"no header", ftyp, "no header"},
      {"a box larger than the file", Cat({ftyp, huge}), "cut short"},
      {"only a sound track", Cat({ftyp, Box("moov", sound_track)}), "no picture track"},
      {"a picture track without tables", Cat({ftyp, Box("moov", bare_picture_track)}), "lacks its timing"},
  };
  for (const auto& c : cases) {
    Mp4VideoInfo info;
    std::string error;
    EXPECT_FALSE(ReadMp4VideoInfo(c.bytes, info, &error)) << c.name;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
  }
}

}  // namespace
}  // namespace md
