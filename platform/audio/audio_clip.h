#pragma once
// Sound clips: decoded samples in memory, read from WAV (PCM 8/16/24/32-bit or 32-bit float) and
// Ogg Vorbis files, mono or stereo at any common rate (the mixer resamples while it plays).
//
// Long Ogg files (music) decode on a thread of their own after their header was read, so a
// scene that names its music loads at once: the clip knows its length from the start and the
// mixer plays what is decoded, waiting at the edge if it ever catches up.

#include "platform/registry.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace md {

class AudioClip {
 public:
  // `samples` interleaved, `channels` (1 or 2) per frame, values in -1..1.
  AudioClip(std::string name, int channels, int frequency, std::vector<float> samples);
  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  // By the file's content (RIFF/WAVE or Ogg); nullptr with the reason on a missing, malformed
  // or unsupported file.
  static std::shared_ptr<AudioClip> Load(const std::filesystem::path& path, std::string* error);
  static std::shared_ptr<AudioClip> Decode(const std::vector<uint8_t>& bytes, std::string name, std::string* error);
  static std::shared_ptr<AudioClip> DecodeWav(const std::vector<uint8_t>& bytes, std::string name, std::string* error);
  // `background`: decode the samples on a thread (see above); header errors still fail here.
  static std::shared_ptr<AudioClip> DecodeOgg(std::vector<uint8_t> bytes, std::string name, std::string* error,
                                              bool background = false);

  const std::string& name() const { return name_; }
  int channels() const { return channels_; }
  int frequency() const { return frequency_; }
  size_t frames() const { return frames_.load(std::memory_order_acquire); }
  double length() const { return static_cast<double>(frames()) / frequency_; }
  // Samples of frames() frames (the vector may be longer); only the first ready_frames() frames
  // hold sound yet.
  const std::vector<float>& samples() const { return samples_; }
  size_t ready_frames() const { return ready_frames_.load(std::memory_order_acquire); }
  bool Decoded() const { return ready_frames() == frames(); }
  void WaitUntilDecoded();

 private:
  struct OggStream;
  void DecodeRest(std::unique_ptr<OggStream> stream);

  std::string name_;
  int channels_;
  int frequency_;
  std::vector<float> samples_;
  std::atomic<size_t> frames_{0};
  std::atomic<size_t> ready_frames_{0};
  std::thread decoder_;
};

// 16-bit PCM WAV bytes of a clip (the sound generator writes these).
std::vector<uint8_t> EncodeWav16(const AudioClip& clip);

// Clips by path relative to the content folder, loaded once per runtime (uncached, from the
// default folder, while no runtime runs).
class AudioClips {
 public:
  // The folder every runtime starts with ("content" until set).
  static void SetDefaultRoot(std::filesystem::path root);
  static void SetRoot(std::filesystem::path root);
  static std::shared_ptr<AudioClip> Get(std::string_view path, std::string* error = nullptr);
  static void Clear();
};

template <>
struct FieldCodec<std::shared_ptr<AudioClip>> {
  static void Read(std::shared_ptr<AudioClip>& out, const Json& j, FieldContext& ctx);
  static Json Write(const std::shared_ptr<AudioClip>& v);
};

}  // namespace md
