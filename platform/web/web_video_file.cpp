// Video in the browser build: the page's own decoder (a muted <video> element playing the file
// from memory), its current picture copied into the player's image each time one is due. The
// desktop decodes with FFmpeg, which is not built for WebAssembly.
//
// The element tells a file's size and length only once it has loaded it, and loads it while the
// game runs on; the player needs them at once, so they come from the MP4 header
// (platform/video/mp4_info.h). Pictures keep the player's clock: picture n is due at n / rate of
// the player's own time, and the element is moved there whenever it has drifted by more than
// a quarter second (a script's fast frames, a paused game). Until the element has its first
// picture, a due picture is black; while it seeks, the previous one stays. A codec the browser does not play fails at Open with the
// reason, so the promotion falls back as it does for a broken file.
//
// The sound track goes through the game's mixer, as on the desktop (its volume, its pause and
// the hold of a full-screen promotion apply): the element stays muted, and the page's audio
// decoder turns the track into samples while the game runs on, starting when the file opens.
// Until they are there SoundPending() holds and the player asks again; a file without sound, or
// with a codec the page cannot decode, plays silently.
#include "platform/video/mp4_info.h"
#include "platform/video/video_file.h"

#include <emscripten.h>

#include <algorithm>
#include <fstream>
#include <iterator>

// Creates a muted, inline <video> element playing `size` bytes of MP4 at `data`; its id in
// Module.mdVideos, or 0 when the browser does not play the codec (`codecs`).
EM_JS(int, md_video_open, (const uint8_t* data, int size, const char* codecs), {
  const type = 'video/mp4; codecs="' + UTF8ToString(codecs) + '"';
  const probe = document.createElement("video");
  if (!probe.canPlayType(type)) return 0;
  Module.mdVideos = Module.mdVideos || { next: 1, all: {}, shown: 0 };
  const id = Module.mdVideos.next++;
  const url = URL.createObjectURL(new Blob([HEAPU8.slice(data, data + size)], { type: "video/mp4" }));
  const v = document.createElement("video");
  v.muted = true;
  v.playsInline = true;
  v.preload = "auto";
  v.loop = false;
  v.src = url;
  const canvas = document.createElement("canvas");
  const e = { v: v, url: url, canvas: canvas, g: null, failed: "", sound: null, soundState: 0 };
  Module.mdVideos.all[id] = e;
  // The sound track, decoded by the page on its own time (soundState: 0 under way, 1 decoded,
  // 2 none). The decoder takes the bytes over, so it gets a copy of its own.
  try {
    const decoder = new OfflineAudioContext(2, 1, 48000);
    decoder.decodeAudioData(HEAPU8.slice(data, data + size).buffer).then(
      function (buffer) { e.sound = buffer; e.soundState = buffer.length > 0 ? 1 : 2; },
      function () { e.soundState = 2; });
  } catch (err) {
    e.soundState = 2;
  }
  v.addEventListener("error", function () {
    const e = Module.mdVideos.all[id];
    if (e) e.failed = (v.error && v.error.message) || "the browser cannot decode the video";
  });
  return id;
});

// Moves element `id` to `t` seconds if it has drifted, keeps it playing, and copies its picture
// (w x h RGBA) to `out`. 1: a picture, 0: none yet (the caller shows black), -1: the element
// failed (its reason via md_video_error).
EM_JS(int, md_video_picture, (int id, double t, int w, int h, uint8_t* out), {
  const e = Module.mdVideos && Module.mdVideos.all[id];
  if (!e || e.failed) return -1;
  const v = e.v;
  if (v.readyState >= 1 && Math.abs(v.currentTime - t) > 0.25 && !v.seeking) v.currentTime = t;
  if (v.paused && !v.ended) {
    const p = v.play();
    if (p && p.catch) p.catch(function () {});
  }
  if (v.readyState < 2 || v.seeking) return 0;
  if (e.canvas.width !== w || e.canvas.height !== h) {
    e.canvas.width = w;
    e.canvas.height = h;
    e.g = null;
  }
  if (!e.g) e.g = e.canvas.getContext("2d", { willReadFrequently: true });
  e.g.drawImage(v, 0, 0, w, h);
  HEAPU8.set(e.g.getImageData(0, 0, w, h).data, out);
  Module.mdVideos.shown++;
  return 1;
});

EM_JS(void, md_video_rewind, (int id), {
  const e = Module.mdVideos && Module.mdVideos.all[id];
  if (e && e.v.readyState >= 1) e.v.currentTime = 0;
});

EM_JS(void, md_video_error, (int id, char* out, int capacity), {
  const e = Module.mdVideos && Module.mdVideos.all[id];
  stringToUTF8(e ? e.failed : "no such video", out, capacity);
});

// 0: the sound track is still being decoded, 1: decoded (its frames, channels and rate in the
// out parameters), 2: no sound (none in the file, not decodable, or already taken).
EM_JS(int, md_video_sound, (int id, int* frames, int* channels, int* rate), {
  const e = Module.mdVideos && Module.mdVideos.all[id];
  if (!e) return 2;
  if (e.soundState !== 1) return e.soundState;
  HEAP32[frames >> 2] = e.sound.length;
  HEAP32[channels >> 2] = Math.min(2, e.sound.numberOfChannels);
  HEAP32[rate >> 2] = e.sound.sampleRate;
  return 1;
});

// Copies the first `frames` frames of the decoded track, `channels` interleaved, to `out` and
// lets the page's copy go.
EM_JS(void, md_video_take_sound, (int id, float* out, int frames, int channels), {
  const e = Module.mdVideos && Module.mdVideos.all[id];
  if (!e || e.soundState !== 1) return;
  const base = out >> 2;
  for (let c = 0; c < channels; c++) {
    const data = e.sound.getChannelData(c);
    for (let i = 0; i < frames; i++) HEAPF32[base + i * channels + c] = data[i];
  }
  e.sound = null;
  e.soundState = 2;
});

EM_JS(void, md_video_close, (int id), {
  const e = Module.mdVideos && Module.mdVideos.all[id];
  if (!e) return;
  e.v.pause();
  e.v.removeAttribute("src");
  e.v.load();
  URL.revokeObjectURL(e.url);
  delete Module.mdVideos.all[id];
});

namespace md {

struct VideoFile::Impl {
  int id = 0;
  std::string name;  // the file's name, for its sound clip
  Mp4VideoInfo info;
  int64_t next = 0;  // the picture NextFrame gives next
  std::string error;
  ~Impl() {
    if (id) md_video_close(id);
  }
};

std::unique_ptr<VideoFile> VideoFile::Open(const std::filesystem::path& path, std::string* error) {
  std::string why;
  auto fail = [&](const std::string& what) -> std::unique_ptr<VideoFile> {
    if (error) *error = path.string() + ": " + what;
    return nullptr;
  };
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail("cannot open the file");
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto impl = std::make_unique<Impl>();
  impl->name = path.filename().string();
  if (!ReadMp4VideoInfo(bytes, impl->info, &why)) return fail(why);
  if (impl->info.frame_count <= 0 || impl->info.frame_rate <= 0.0) return fail("the video has no pictures");
  constexpr int kMaxSide = 4096;
  if (impl->info.width > kMaxSide || impl->info.height > kMaxSide) {
    return fail("picture size " + std::to_string(impl->info.width) + "x" + std::to_string(impl->info.height) +
                " is too large");
  }
  impl->id = md_video_open(bytes.data(), static_cast<int>(bytes.size()), impl->info.codec.c_str());
  if (!impl->id) return fail("the browser does not play " + impl->info.codec + " video");
  return std::unique_ptr<VideoFile>(new VideoFile(std::move(impl)));
}

VideoFile::VideoFile(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
VideoFile::~VideoFile() = default;
int VideoFile::width() const { return impl_->info.width; }
int VideoFile::height() const { return impl_->info.height; }
double VideoFile::frame_rate() const { return impl_->info.frame_rate; }
int64_t VideoFile::frame_count() const { return impl_->info.frame_count; }
double VideoFile::duration() const { return impl_->info.duration; }
bool VideoFile::NextFrame(Image& out, double* pts) { return Decode(&out, pts); }
bool VideoFile::SkipFrame(double* pts) { return Decode(nullptr, pts); }
const std::string& VideoFile::error() const { return impl_->error; }
bool VideoFile::SoundPending() const {
  int frames = 0, channels = 0, rate = 0;
  return md_video_sound(impl_->id, &frames, &channels, &rate) == 0;
}

std::shared_ptr<AudioClip> VideoFile::DecodeSound(int, double max_seconds) {
  int frames = 0, channels = 0, rate = 0;
  if (md_video_sound(impl_->id, &frames, &channels, &rate) != 1 || frames <= 0 || channels < 1 || rate <= 0) {
    return nullptr;
  }
  frames = static_cast<int>(std::min<double>(frames, std::max(0.0, max_seconds) * rate));
  std::vector<float> samples(static_cast<size_t>(frames) * static_cast<size_t>(channels));
  md_video_take_sound(impl_->id, samples.data(), frames, channels);
  if (samples.empty()) return nullptr;
  return std::make_shared<AudioClip>(impl_->name, channels, rate, std::move(samples));
}

bool VideoFile::Rewind() {
  impl_->next = 0;
  md_video_rewind(impl_->id);
  return impl_->error.empty();
}

bool VideoFile::Decode(Image* out, double* pts) {
  Impl& m = *impl_;
  if (!m.error.empty() || m.next >= m.info.frame_count) return false;
  const double t = static_cast<double>(m.next) / m.info.frame_rate;
  if (pts) *pts = t;
  ++m.next;
  if (!out) return true;
  const int w = m.info.width, h = m.info.height;
  if (out->width != w || out->height != h) {
    // Black until the element has its first picture; later, a picture not ready yet (the
    // element seeking) leaves the previous one of this video in place.
    out->width = w;
    out->height = h;
    out->rgba.assign(static_cast<size_t>(w) * h * 4, 0);
    for (size_t i = 3; i < out->rgba.size(); i += 4) out->rgba[i] = 255;
  }
  if (md_video_picture(m.id, t, w, h, out->rgba.data()) < 0) {
    char why[256] = {};
    md_video_error(m.id, why, sizeof why);
    m.error = why;
    return false;
  }
  return true;
}

}  // namespace md
