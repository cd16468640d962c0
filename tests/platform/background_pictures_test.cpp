/*
 * Tests a picture loader that works in two ways: with a runtime alive it hands back a one-texel
 * texture and puts the pixels in later, and with none it decodes inside the call. The fixture
 * writes a good PNG, the same file cut in half and a text file, and its loading helper gathers
 * late errors in a list. What fails within the call gives null and a reason; what fails afterwards
 * goes to the callback.
 */
#include "platform/render/background_pictures.h"

#include "platform/runtime.h"
#include "tests/platform/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace md::testing {
namespace {

class BackgroundPicturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Image img;
    img.width = 24;
    img.height = 16;
    img.rgba.assign(24 * 16 * 4, 200);
    ASSERT_TRUE(WritePng(dir / "good.png", img, nullptr));
    std::ifstream in(dir / "good.png", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Half the bytes still hold the PNG signature and header, so with a runtime this load is
    // accepted and the failure comes with the decoding.
    std::ofstream(dir / "cut.png", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    std::ofstream(dir / "junk.png") << "not a picture at all";
  }

  std::shared_ptr<Texture> Load(const std::string& name, std::string* why = nullptr) {
    return BackgroundPictures::Load(dir / name, 4096, [this](const std::string& e) { errors.push_back(e); }, why);
  }

  TempDir dir;
  std::vector<std::string> errors;
};

TEST_F(BackgroundPicturesTest, PixelsComeInOnAFrameAndBrokenPicturesAreToldApart) {
  Runtime rt;
  auto good = Load("good.png");
  auto cut = Load("cut.png");
  auto dropped = Load("good.png");
  ASSERT_TRUE(good && cut && dropped);
  EXPECT_EQ(good->width(), 1) << "one empty texel until a frame puts the pixels in";
  dropped.reset();  // a picture nobody shows any more is decoded and let go
  std::string why;
  EXPECT_EQ(Load("junk.png", &why), nullptr);
  EXPECT_NE(why.find("not a PNG or JPEG"), std::string::npos) << why;
  EXPECT_EQ(Load("missing.png", &why), nullptr);
  EXPECT_EQ(BackgroundPictures::Load(dir / "good.png", 8, nullptr, &why), nullptr) << "24 px is over a side of 8";
  BackgroundPictures::Finish();
  EXPECT_EQ(BackgroundPictures::Pending(), 0u);
  EXPECT_EQ(good->width(), 24);
  EXPECT_EQ(good->height(), 16);
  EXPECT_EQ(good->image().rgba[0], 200);
  EXPECT_GT(good->version(), 1u) << "marked for upload again";
  EXPECT_EQ(cut->width(), 1);
  // The one late error belongs to cut.png; the junk, missing and oversized files were already
  // answered through the reason string.
  ASSERT_EQ(errors.size(), 1u);

  // Queued and never finished: the runtime's end stops the thread without putting anything in.
  Load("good.png");
}

TEST_F(BackgroundPicturesTest, WithoutARuntimeThePictureIsDecodedInTheCall) {
  auto good = Load("good.png");
  ASSERT_TRUE(good);
  EXPECT_EQ(good->width(), 24);
  std::string why;
  EXPECT_EQ(Load("cut.png", &why), nullptr);
  EXPECT_FALSE(why.empty());
  EXPECT_TRUE(errors.empty()) << "told through the result, not the callback";
}

}  // namespace
}  // namespace md::testing
