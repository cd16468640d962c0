/*
 * Builds small WAV files in memory and decodes them through AudioClip, checking sample values,
 * frame counts and the reason given for a refusal. Wav writes the header from its arguments, so a
 * test can bend one field and leave the rest consistent. Other tests send a clip through
 * EncodeWav16 and back, and load the shipped sounds from the content folder, where samples are
 * read only after WaitUntilDecoded.
 */
#include "platform/audio/audio_clip.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace md {
namespace {

// A WAV file as bytes: the header fields can be bent to make bad files.
std::vector<uint8_t> Wav(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits,
                         const std::vector<uint8_t>& data, int data_size_override = -1) {
  std::vector<uint8_t> out;
  // Writes the low n bytes of v, lowest first, as WAV needs: put(16, 4) gives 16, 0, 0, 0.
  auto put = [&](uint32_t v, int n) {
    for (int k = 0; k < n; ++k) out.push_back(static_cast<uint8_t>(v >> (8 * k)));
  };
  auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
  tag("RIFF");
  // The RIFF size counts what follows this field: 4 bytes of "WAVE", 24 of format chunk and 8 of
  // data chunk header make 36, plus the samples.
  put(static_cast<uint32_t>(36 + data.size()), 4);
  tag("WAVE");
  tag("fmt ");
  put(16, 4);
  put(format, 2);
  put(channels, 2);
  put(rate, 4);
  put(rate * channels * bits / 8, 4);
  put(channels * bits / 8, 2);
  put(bits, 2);
  tag("data");
  // Only the data chunk's claim can be overridden; the bytes appended and the RIFF size stay true
  // to the real data.
  put(data_size_override >= 0 ? static_cast<uint32_t>(data_size_override) : static_cast<uint32_t>(data.size()), 4);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

TEST(AudioClip, DecodesEveryWavEncoding) {
  float half = 0.5f;
  std::vector<uint8_t> f32(4);
  std::memcpy(f32.data(), &half, 4);
  // Each sample encodes 0.5. 8-bit WAV is unsigned around 128, so 192 gives (192 - 128) / 128; the
  // signed sizes are little-endian, so 16-bit 0x4000 gives 16384 / 32768. Format 3 is floating
  // point.
  struct Case {
    const char* name;
    uint16_t format, bits;
    std::vector<uint8_t> sample;
  } cases[] = {
      {"8-bit", 1, 8, {192}},
      {"16-bit", 1, 16, {0x00, 0x40}},
      {"24-bit", 1, 24, {0x00, 0x00, 0x40}},
      {"32-bit", 1, 32, {0x00, 0x00, 0x00, 0x40}},
      {"float", 3, 32, f32},
  };
  for (const Case& c : cases) {
    std::string why;
    auto clip = AudioClip::DecodeWav(Wav(c.format, 1, 22050, c.bits, c.sample), "t", &why);
    ASSERT_TRUE(clip) << c.name << ": " << why;
    EXPECT_EQ(clip->frames(), 1u) << c.name;
    EXPECT_EQ(clip->frequency(), 22050);
    EXPECT_NEAR(clip->samples()[0], 0.5f, 1e-3f) << c.name;
  }
}

TEST(AudioClip, RefusesBadFilesWithAReason) {
  const std::vector<uint8_t> two_frames = {0, 0, 0, 0};
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* reason;
  } cases[] = {
      {"empty", {}, "not a WAV"},
      {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}, "not a WAV"},
      {"three channels", Wav(1, 3, 48000, 16, std::vector<uint8_t>(6)), "mono and stereo"},
      {"adpcm", Wav(2, 1, 48000, 4, two_frames), "unsupported WAV encoding"},
      {"odd rate", Wav(1, 1, 100, 16, two_frames), "sample rate"},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(AudioClip::DecodeWav(c.bytes, "t", &why)) << c.name;
    // Looks for a part of the message, so its wording may grow as long as the cause is still
    // named.
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
  }
  // A data chunk that claims more than the file holds keeps what is there.
  std::string why;
  // The chunk claims 4000 bytes but holds 4, which is two 16-bit mono frames.
  auto cut = AudioClip::DecodeWav(Wav(1, 1, 48000, 16, two_frames, 4000), "t", &why);
  ASSERT_TRUE(cut) << why;
  EXPECT_EQ(cut->frames(), 2u);
  EXPECT_FALSE(AudioClip::DecodeOgg({'O', 'g', 'g', 'S', 0, 0, 0}, "t", &why));
  EXPECT_FALSE(AudioClip::Load("/nonexistent/x.wav", &why));
  EXPECT_NE(why.find("cannot open"), std::string::npos);
}

TEST(AudioClip, StereoRoundTripThroughWav16) {
  // Samples are interleaved left and right, so four values make two frames. Both full-scale ends
  // are included to catch wrap-around; one 16-bit step is about 0.00003, inside the tolerance.
  AudioClip clip("s", 2, 44100, {0.25f, -0.25f, 1.0f, -1.0f});
  std::string why;
  auto back = AudioClip::Decode(EncodeWav16(clip), "s", &why);
  ASSERT_TRUE(back) << why;
  EXPECT_EQ(back->channels(), 2);
  EXPECT_EQ(back->frames(), 2u);
  for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(back->samples()[k], clip.samples()[k], 1e-4f);
}

// The game's own sounds, as shipped: every one loads and has sound in it.
TEST(AudioClip, ShippedSoundsLoad) {
  const std::filesystem::path dir = std::filesystem::path(MD_CONTENT_DIR) / "audio";
  for (const char* name : {"click.wav", "popup.wav", "star.wav", "success.wav", "failure.wav", "select.wav",
                           "menu_music.ogg", "mission_music.ogg"}) {
    std::string why;
    auto clip = AudioClip::Load(dir / name, &why);
    ASSERT_TRUE(clip) << why;
    clip->WaitUntilDecoded();
    EXPECT_TRUE(clip->Decoded());
    EXPECT_EQ(clip->frequency(), 48000) << name;
    float peak = 0.0f;
    // A frame holds one sample per channel, so stereo files need frames times channels to be
    // scanned to the end.
    for (size_t k = 0; k < clip->frames() * clip->channels(); ++k) peak = std::max(peak, std::abs(clip->samples()[k]));
    EXPECT_GT(peak, 0.3f) << name;
    EXPECT_LE(peak, 1.0f) << name;
    if (std::string(name).ends_with(".ogg")) {
      EXPECT_EQ(clip->channels(), 2) << name;
      EXPECT_GT(clip->length(), 10.0) << name;
    }
  }
}

}  // namespace
}  // namespace md
