#include "platform/ffmpeg/ffmpeg_api.h"

#include <gtest/gtest.h>

namespace md {
namespace {

TEST(FfmpegApi, TheBuildsLibrariesOpenWithEveryFunction) {
  std::string why;
  const ffmpeg::Api* ff = ffmpeg::Get(&why);
  ASSERT_NE(ff, nullptr) << why;
  EXPECT_NE(ff->avformat_open_input, nullptr);
  EXPECT_NE(ff->swr_free, nullptr);
  // The same table every time: the libraries are opened once.
  EXPECT_EQ(ffmpeg::Get(nullptr), ff);
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  ASSERT_EQ(ff->av_strerror(AVERROR_EOF, text, sizeof text), 0);
  EXPECT_STREQ(text, "End of file");
}

TEST(FfmpegApi, AMissingLibraryOrFunctionIsNamedAndLeavesTheTableEmpty) {
  auto names = ffmpeg::LibraryNames();
  ASSERT_EQ(names.size(), 5u);
  EXPECT_EQ(names.back().rfind("libavformat.so.", 0), 0u);
  ffmpeg::Api api;
  std::string why;
  names.insert(names.begin() + 2, "libmd-no-such-codec.so.1");
  EXPECT_FALSE(ffmpeg::Open(names, api, &why));
  EXPECT_NE(why.find("cannot open libmd-no-such-codec.so.1"), std::string::npos) << why;
  EXPECT_EQ(api.avformat_open_input, nullptr);
  // A library without FFmpeg's functions in it: every missing one is listed.
  why.clear();
  EXPECT_FALSE(ffmpeg::Open({"libz.so.1"}, api, &why));
  EXPECT_NE(why.find("avformat_open_input"), std::string::npos) << why;
  EXPECT_EQ(api.av_strerror, nullptr);
}

}  // namespace
}  // namespace md
