#pragma once
// What an MP4 (ISO base media) file says about its picture track, read from its header boxes
// without decoding anything: the picture size, how many pictures at what rate, and the codec as
// a browser's `codecs` parameter names it. The browser build plays video through the page's own
// decoder, which tells none of this until it has loaded the file; the player needs it at once.

#include <cstdint>
#include <string>
#include <vector>

namespace md {

struct Mp4VideoInfo {
  int width = 0;
  int height = 0;
  int64_t frame_count = 0;
  double duration = 0.0;    // seconds of the picture track
  double frame_rate = 0.0;  // pictures per second (frame_count / duration)
  // "avc1.42c01e" (H.264 with its profile and level), "mp4v.20" (MPEG-4 Part 2), else the
  // sample entry's four letters ("vp09", "av01", "hvc1", ...).
  std::string codec;
};

// False with the reason when the bytes are not an MP4 file, its header is cut short or
// malformed, or it has no picture track.
bool ReadMp4VideoInfo(const std::vector<uint8_t>& bytes, Mp4VideoInfo& out, std::string* error);

}  // namespace md
