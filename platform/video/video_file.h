#pragma once
// A local video file read through FFmpeg's libraries: its pictures one after another as RGBA
// images with their times, and its sound as one clip. Only the next picture is decoded on each
// call, so a player spreads the work over the frames it shows.

#include "platform/audio/audio_clip.h"
#include "platform/render/image.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace md {

class VideoFile {
 public:
  // nullptr with the reason when the file is missing, not a video or has no picture stream.
  static std::unique_ptr<VideoFile> Open(const std::filesystem::path& path, std::string* error);
  ~VideoFile();
  VideoFile(const VideoFile&) = delete;
  VideoFile& operator=(const VideoFile&) = delete;

  int width() const;
  int height() const;
  double frame_rate() const;
  // Pictures in the file (from the container, or estimated from its length).
  int64_t frame_count() const;
  double duration() const;

  // Decodes the next picture into `out` (its size and buffer reused); `pts` its time in
  // seconds. False at the end of the file or on a decoding failure (then `error()` says why).
  bool NextFrame(Image& out, double* pts);
  // The next picture is decoded but not converted (a player that is behind skips it).
  bool SkipFrame(double* pts);
  // Back to the first picture.
  bool Rewind();
  const std::string& error() const;

  // The whole sound track as interleaved stereo at `rate` (nullptr when the file has none or it
  // does not decode, or not yet). Tracks longer than `max_seconds` are cut there. A clip may
  // come at another rate (the mixer resamples it).
  std::shared_ptr<AudioClip> DecodeSound(int rate, double max_seconds = 120.0);
  // True while the sound track is still being decoded elsewhere (the browser decodes it while
  // the game runs on): DecodeSound has nothing yet, and asking again later may give the clip.
  bool SoundPending() const;

 private:
  struct Impl;
  explicit VideoFile(std::unique_ptr<Impl> impl);
  bool Decode(Image* out, double* pts);
  std::unique_ptr<Impl> impl_;
};

}  // namespace md
