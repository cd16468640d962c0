// The browser build has no video decoder of its own (the desktop decodes with FFmpeg, which is
// not built for WebAssembly): every file fails to open with a reason, so a video player shows
// its error and the promotion that wanted it falls back as it does for a broken file.
#include "platform/video/video_file.h"

namespace md {

struct VideoFile::Impl {
  std::string error;
};

std::unique_ptr<VideoFile> VideoFile::Open(const std::filesystem::path& path, std::string* error) {
  if (error) *error = path.string() + ": video playback is not part of the browser build";
  return nullptr;
}

VideoFile::VideoFile(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
VideoFile::~VideoFile() = default;
int VideoFile::width() const { return 0; }
int VideoFile::height() const { return 0; }
double VideoFile::frame_rate() const { return 0.0; }
int64_t VideoFile::frame_count() const { return 0; }
double VideoFile::duration() const { return 0.0; }
bool VideoFile::NextFrame(Image&, double*) { return false; }
bool VideoFile::SkipFrame(double*) { return false; }
bool VideoFile::Rewind() { return false; }
const std::string& VideoFile::error() const { return impl_->error; }
std::shared_ptr<AudioClip> VideoFile::DecodeSound(int, double) { return nullptr; }
bool VideoFile::Decode(Image*, double*) { return false; }

}  // namespace md
