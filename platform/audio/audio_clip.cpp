/*
 * Turns WAV and Ogg Vorbis bytes into interleaved float samples and shares the loaded clips
 * through a cache kept per runtime. Load picks the decoder by the first four bytes. WAV data is
 * converted before the call returns, while an Ogg file only has its header read there and a thread
 * then fills the samples. That thread and the readers share the sample buffer without a lock: it
 * keeps its size after construction, and ready_frames_ tells how far it may be read. The JSON
 * field codec goes through AudioClips::Get, so objects naming the same path share one clip.
 */
#include "platform/audio/audio_clip.h"

#include "platform/log.h"
#include "platform/runtime.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <system_error>

namespace md {

AudioClip::AudioClip(std::string name, int channels, int frequency, std::vector<float> samples)
    : name_(std::move(name)), channels_(std::clamp(channels, 1, 2)), frequency_(std::max(frequency, 1)),
      samples_(std::move(samples)) {
  // Drops an incomplete last frame: 7 stereo samples become 6, which is 3 frames.
  samples_.resize(samples_.size() - samples_.size() % static_cast<size_t>(channels_));
  frames_ = samples_.size() / static_cast<size_t>(channels_);
  // A clip built from samples counts as decoded at once; DecodeOgg sets this back to 0 before it
  // starts filling the buffer.
  ready_frames_ = frames();
}

// The decoder thread writes through a plain pointer to this clip, so it must end before the
// members go. Nothing cancels it, so dropping the last reference to a long clip can block until
// the rest is decoded.
AudioClip::~AudioClip() {
  if (decoder_.joinable()) decoder_.join();
}

// Returns at once when there is no thread or it was joined before. Two threads must not call it at
// the same time, because join itself is not synchronised.
void AudioClip::WaitUntilDecoded() {
  if (decoder_.joinable()) decoder_.join();
}

namespace {

// Little-endian, whatever the host is. The top byte is widened to unsigned first, since shifting a
// value of 128 or more by 24 would overflow a signed int.
uint32_t U32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

constexpr size_t kMaxFrames = 48000u * 60u * 20u;  // twenty minutes: no game sound is longer

// Both decoders call this before they allocate samples, so a nonsense header cannot ask for a
// buffer. `error` may be null.
bool CheckFormat(int channels, int rate, std::string* error) {
  if (channels < 1 || channels > 2) {
    if (error) *error = "only mono and stereo sounds are supported (got " + std::to_string(channels) + " channels)";
    return false;
  }
  if (rate < 8000 || rate > 192000) {
    if (error) *error = "unsupported sample rate " + std::to_string(rate);
    return false;
  }
  return true;
}

}  // namespace

// Walks the chunk list first, noting the format and where the data lies, and checks and converts
// only afterwards, so the two chunks may come in either order. `data` points into `b`; nothing of
// it outlives the call.
std::shared_ptr<AudioClip> AudioClip::DecodeWav(const std::vector<uint8_t>& b, std::string name, std::string* error) {
  auto fail = [&](const std::string& why) -> std::shared_ptr<AudioClip> {
    if (error) *error = why;
    return nullptr;
  };
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
    return fail("not a WAV file");
  int format = 0, channels = 0, rate = 0, bits = 0, block = 0;
  const uint8_t* data = nullptr;
  size_t data_size = 0;
  for (size_t at = 12; at + 8 <= b.size();) {
    const uint32_t size = U32(&b[at + 4]);
    const size_t body = at + 8;
    // Compared by subtraction because `body + size` could wrap where size_t has 32 bits; the loop
    // condition guarantees that body is not past the end.
    if (size > b.size() - body) {
      // A truncated last chunk: take what is there of the data, refuse anything else.
      if (std::memcmp(&b[at], "data", 4) != 0) return fail("WAV chunk runs past the end of the file");
    }
    const size_t avail = std::min<size_t>(size, b.size() - body);
    if (std::memcmp(&b[at], "fmt ", 4) == 0) {
      if (avail < 16) return fail("WAV format chunk too short");
      format = U16(&b[body]);
      channels = U16(&b[body + 2]);
      rate = static_cast<int>(U32(&b[body + 4]));
      block = U16(&b[body + 12]);
      bits = U16(&b[body + 14]);
      // The real encoding is the first two bytes of the sub-format field, at offset 24, so the
      // chunk must hold at least 26 bytes.
      if (format == 0xFFFE && avail >= 26) format = U16(&b[body + 24]);  // extensible: the sub-format
    } else if (std::memcmp(&b[at], "data", 4) == 0) {
      data = &b[body];
      data_size = avail;
    }
    // Chunks are padded to an even length: a body of 5 bytes takes up 6.
    at = body + avail + (avail & 1);
  }
  if (!format) return fail("WAV file has no format chunk");
  if (!data) return fail("WAV file has no data chunk");
  if (!CheckFormat(channels, rate, error)) return nullptr;
  // Format 1 is integer PCM and 3 is IEEE float.
  const bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
  const bool flt = format == 3 && bits == 32;
  if (!pcm && !flt) return fail("unsupported WAV encoding (format " + std::to_string(format) + ", " + std::to_string(bits) + " bits)");
  const int bytes = bits / 8;
  // The conversion below steps by tightly packed samples, so 16-bit stereo must have blocks of
  // exactly 4 bytes; padded layouts are refused.
  if (block != bytes * channels) return fail("WAV block size does not match its format");
  const size_t count = data_size / static_cast<size_t>(bytes);
  if (count / static_cast<size_t>(channels) > kMaxFrames) return fail("WAV file too long");
  // Rounded down to whole frames, which matters when the data chunk was cut short.
  std::vector<float> s(count - count % static_cast<size_t>(channels));
  for (size_t k = 0; k < s.size(); ++k) {
    const uint8_t* p = data + k * bytes;
    float v = 0.0f;
    if (flt) {
      std::memcpy(&v, p, 4);
      // std::clamp would let a NaN through, and it would then spread into everything mixed with
      // it.
      if (!(v == v)) v = 0.0f;  // NaN
    } else if (bits == 8) {
      // 8-bit WAV is unsigned with silence at 128: 0 gives -1, 128 gives 0 and 255 gives about
      // 0.992.
      v = (static_cast<int>(p[0]) - 128) / 128.0f;
    } else if (bits == 16) {
      v = static_cast<int16_t>(U16(p)) / 32768.0f;
    } else if (bits == 24) {
      int32_t x = p[0] | (p[1] << 8) | (p[2] << 16);
      // Extends the sign of the 24-bit value: 0xFFFFFF is 16777215, less 16777216 makes -1.
      if (x & 0x800000) x -= 0x1000000;
      v = static_cast<float>(x) / 8388608.0f;
    } else {
      // Divided as a double, because a float cannot hold every 32-bit integer exactly.
      v = static_cast<float>(static_cast<int32_t>(U32(p)) / 2147483648.0);
    }
    s[k] = std::clamp(v, -1.0f, 1.0f);
  }
  return std::make_shared<AudioClip>(std::move(name), channels, rate, std::move(s));
}

namespace {

// Lets vorbisfile read from memory as if from a file. `at` never exceeds bytes.size(), which keeps
// the subtraction in ReadCb from wrapping.
struct MemoryReader {
  std::vector<uint8_t> bytes;
  size_t at = 0;
};

// Follows fread: returns the number of whole items, and 0 at the end of the bytes.
size_t ReadCb(void* ptr, size_t size, size_t n, void* source) {
  auto* r = static_cast<MemoryReader*>(source);
  const size_t want = size * n;
  const size_t left = r->bytes.size() - r->at;
  const size_t got = std::min(want, left);
  std::memcpy(ptr, r->bytes.data() + r->at, got);
  r->at += got;
  return size ? got / size : 0;
}

// A target outside the bytes fails and leaves the position alone. The end itself is allowed, as
// vorbisfile seeks there to find the length.
int SeekCb(void* source, ogg_int64_t offset, int whence) {
  auto* r = static_cast<MemoryReader*>(source);
  ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(r->at)
                                                                  : static_cast<ogg_int64_t>(r->bytes.size());
  const ogg_int64_t to = base + offset;
  if (to < 0 || to > static_cast<ogg_int64_t>(r->bytes.size())) return -1;
  r->at = static_cast<size_t>(to);
  return 0;
}

long TellCb(void* source) { return static_cast<long>(static_cast<MemoryReader*>(source)->at); }

}  // namespace

// vorbisfile keeps a pointer to `reader`, so the stream must stay at one address; it is handed
// around by unique_ptr and never moved itself. `open` makes sure ov_clear runs only after a
// successful open.
struct AudioClip::OggStream {
  MemoryReader reader;
  OggVorbis_File vf{};
  bool open = false;
  ~OggStream() {
    if (open) ov_clear(&vf);
  }
};

std::shared_ptr<AudioClip> AudioClip::DecodeOgg(std::vector<uint8_t> bytes, std::string name, std::string* error,
                                                bool background) {
  auto stream = std::make_unique<OggStream>();
  stream->reader.bytes = std::move(bytes);
  // No close callback: the bytes belong to the reader and go with it.
  const ov_callbacks callbacks{ReadCb, SeekCb, nullptr, TellCb};
  if (ov_open_callbacks(&stream->reader, &stream->vf, nullptr, 0, callbacks) != 0) {
    if (error) *error = "not an Ogg Vorbis file";
    return nullptr;
  }
  stream->open = true;
  const vorbis_info* info = ov_info(&stream->vf, -1);
  const int channels = info ? info->channels : 0;
  const int rate = info ? static_cast<int>(info->rate) : 0;
  if (!CheckFormat(channels, rate, error)) return nullptr;
  // The total fixes the size of the sample buffer once and for all, so it must be known and within
  // the limit before any decoding.
  const ogg_int64_t total = ov_pcm_total(&stream->vf, -1);
  if (total <= 0 || static_cast<uint64_t>(total) > kMaxFrames) {
    if (error) *error = total <= 0 ? "Ogg Vorbis file without sound" : "Ogg Vorbis file too long";
    return nullptr;
  }
  auto clip = std::make_shared<AudioClip>(std::move(name), channels, rate,
                                          std::vector<float>(static_cast<size_t>(total) * channels));
  // Must come before the thread starts, since the constructor has just declared the still silent
  // buffer ready.
  clip->ready_frames_ = 0;
  if (background) {
    AudioClip* raw = clip.get();
    // Released before the thread is created so that a failed start does not lose the stream; the
    // catch takes it back. The thread gets a plain clip pointer, as a shared one could make it
    // drop the last reference and join itself.
    OggStream* held = stream.release();  // the decoder thread owns it once it runs
    try {
      clip->decoder_ = std::thread([raw, held] { raw->DecodeRest(std::unique_ptr<OggStream>(held)); });
      return clip;
    } catch (const std::system_error& e) {
      // No thread to be had (the browser build has none): decode it here instead.
      Log::Debug("audio: {}: decoding in the foreground ({})", clip->name(), e.what());
      stream.reset(held);
    }
  }
  clip->DecodeRest(std::move(stream));
  if (!clip->Decoded()) {
    if (error) *error = "damaged Ogg Vorbis stream";
    return nullptr;
  }
  return clip;
}

// Runs on the decoder thread, or on the caller's when decoding in the foreground. Each turn writes
// up to 4096 frames and only then publishes the new count, so a reader that stays below
// ready_frames() sees finished samples.
void AudioClip::DecodeRest(std::unique_ptr<OggStream> stream) {
  const size_t total = frames();
  size_t done = 0;
  int section = 0;
  while (done < total) {
    float** pcm = nullptr;
    const long n = ov_read_float(&stream->vf, &pcm, 4096, &section);
    if (n == OV_HOLE) continue;  // a gap in the stream: skip it
    if (n <= 0) break;           // the end, or damage: the clip keeps what was decoded
    // A stream longer than its announced total must not write past the buffer.
    const size_t take = std::min(static_cast<size_t>(n), total - done);
    for (size_t k = 0; k < take; ++k) {
      // vorbisfile gives one array per channel; here they are interleaved, so the right sample of
      // stereo frame 10 lands at index 21.
      for (int c = 0; c < channels_; ++c) samples_[(done + k) * channels_ + c] = std::clamp(pcm[c][k], -1.0f, 1.0f);
    }
    done += take;
    // Release pairs with the acquire in ready_frames(): whoever sees the new count also sees the
    // samples written before it.
    ready_frames_.store(done, std::memory_order_release);
  }
  // Shorter than its header said (damage): what is there is the whole clip.
  if (done < total) frames_.store(done, std::memory_order_release);
}

// Goes by content, not by file extension. The Ogg bytes are copied here because the decoder keeps
// its own, and decoding finishes before the return.
std::shared_ptr<AudioClip> AudioClip::Decode(const std::vector<uint8_t>& bytes, std::string name, std::string* error) {
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), "RIFF", 4) == 0) return DecodeWav(bytes, std::move(name), error);
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) return DecodeOgg(bytes, std::move(name), error);

  if (error) *error = "not a WAV or Ogg Vorbis file";
  return nullptr;
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::filesystem::path& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot open " + path.string();
    return nullptr;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string why;
  std::shared_ptr<AudioClip> clip;
  // Ogg is caught here rather than in Decode so that the bytes can be moved instead of copied and
  // the decoding can go to a thread.
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) {
    clip = DecodeOgg(std::move(bytes), path.stem().string(), &why, /*background=*/true);
  } else {
    clip = Decode(bytes, path.stem().string(), &why);
  }
  if (!clip && error) *error = path.string() + ": " + why;
  return clip;
}

// Writes the whole sample buffer without looking at ready_frames(), so the clip must be fully
// decoded first.
std::vector<uint8_t> EncodeWav16(const AudioClip& clip) {
  const auto& s = clip.samples();
  const uint32_t data_bytes = static_cast<uint32_t>(s.size() * 2);
  std::vector<uint8_t> out;
  out.reserve(44 + data_bytes);
  auto put32 = [&](uint32_t v) {
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(v >> (8 * k)));
  };
  auto put16 = [&](uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  };
  auto tag = [&](const char* t) {
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(t[k]));
  };
  const auto channels = static_cast<uint16_t>(clip.channels());
  tag("RIFF");
  // The bytes after this field: 4 for "WAVE", 24 for the format chunk, 8 for the data chunk's
  // header, then the samples.
  put32(36 + data_bytes);
  tag("WAVE");
  tag("fmt ");
  put32(16);
  put16(1);
  put16(channels);
  put32(static_cast<uint32_t>(clip.frequency()));
  // Bytes per second: 44100 Hz stereo gives 176400.
  put32(static_cast<uint32_t>(clip.frequency()) * channels * 2);
  put16(static_cast<uint16_t>(channels * 2));
  put16(16);
  tag("data");
  put32(data_bytes);
  for (float v : s) {
    const float c = std::clamp(v, -1.0f, 1.0f);
    // The two signs scale differently because 16 bits reach from -32768 to 32767; 1.0 times 32768
    // would not fit.
    put16(static_cast<uint16_t>(static_cast<int16_t>(c < 0 ? c * 32768.0f : c * 32767.0f)));
  }
  return out;
}

namespace {

std::filesystem::path& DefaultRoot() {
  static std::filesystem::path root = "content";
  return root;
}

// Per runtime, like the render assets.
struct ClipCache {
  // Copied when the runtime's cache is created; a later SetDefaultRoot does not reach a cache that
  // already exists.
  std::filesystem::path root = DefaultRoot();
  // std::less<> lets Get look up a string_view without building a string.
  std::map<std::string, std::shared_ptr<AudioClip>, std::less<>> clips;
};
ClipCache* Cache() { return Runtime::CurrentModuleState<ClipCache>(); }

}  // namespace

void AudioClips::SetDefaultRoot(std::filesystem::path root) { DefaultRoot() = std::move(root); }

// Clips already cached stay under their relative paths, so those paths keep returning the old
// folder's clips until Clear().
void AudioClips::SetRoot(std::filesystem::path root) {
  if (ClipCache* c = Cache()) c->root = std::move(root);
  else Log::Warn("AudioClips: no runtime is running, so the content folder {} is not kept", root.string());
}

// A failed load is not remembered, so the next call tries the file again. A cache hit leaves
// `error` untouched.
std::shared_ptr<AudioClip> AudioClips::Get(std::string_view path, std::string* error) {
  ClipCache* c = Cache();
  if (!c) return AudioClip::Load(DefaultRoot() / path, error);
  if (auto it = c->clips.find(path); it != c->clips.end()) return it->second;
  auto clip = AudioClip::Load(c->root / path, error);
  if (clip) c->clips.emplace(std::string(path), clip);
  return clip;
}

// Only the cache lets go; clips still held elsewhere live on, and a later Get loads a second copy.
void AudioClips::Clear() {
  if (ClipCache* c = Cache()) c->clips.clear();
}

// Null means no sound. A value of the wrong type leaves `out` as it was, while a failed load sets
// it to null and reports the reason.
void FieldCodec<std::shared_ptr<AudioClip>>::Read(std::shared_ptr<AudioClip>& out, const Json& j, FieldContext& ctx) {
  if (j.is_null()) {
    out = nullptr;
    return;
  }
  if (!j.is_string()) {
    ctx.Fail("expected a sound file path");
    return;
  }
  std::string why;
  out = AudioClips::Get(j.get<std::string>(), &why);
  if (!out) ctx.Fail(why);
}

Json FieldCodec<std::shared_ptr<AudioClip>>::Write(const std::shared_ptr<AudioClip>& v) {
  return v ? Json(v->name()) : Json(nullptr);
}

}  // namespace md
