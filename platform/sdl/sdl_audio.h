#pragma once
// Sound out of the speakers: an SDL audio device whose callback pulls stereo floats from the
// game's mixer. Without a device (a server with no sound card) the game plays on silently, its
// voices still keeping time with the frames.

#include <memory>
#include <string>

namespace md::sdl {

class AudioOutput {
 public:
  // nullptr with the reason when no device opens.
  static std::unique_ptr<AudioOutput> Open(std::string* error);
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  int sample_rate() const { return rate_; }

 private:
  AudioOutput() = default;
  unsigned device_ = 0;
  int rate_ = 0;
};

}  // namespace md::sdl
