/*
 * Makes the contents of a made-up app catalogue: the JSON descriptor, the icons and closing
 * pictures, and short MP4 promotions. Everything is worked out from an app's index, with no state
 * kept between calls, so the title, id, colour and vehicle for one index agree wherever they
 * appear. The still pictures are layers of signed distance shapes on a Picture, encoded in memory.
 * The video is painted straight into an RGBA buffer, converted to YUV, encoded and muxed through
 * FFmpeg's function table, with an optional tone beside it.
 */
#include "tools/promo/catalogue.h"

#include "tools/picture_painter.h"

#include <nlohmann/json.hpp>

#include "platform/ffmpeg/ffmpeg_api.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <numbers>
#include <unistd.h>

namespace md::promo_tool {
namespace {

using glm::vec2;
using glm::vec3;
using glm::vec4;
using paint::Circle;
using paint::Picture;
using paint::RoundBox;
using paint::Union;

constexpr std::array<std::string_view, 24> kTitles = {
    "Harbour Tug",    "Sky Courier",   "Desert Rally",   "Snow Plough",   "Night Taxi",
    "Rail Yard",      "Ferry Captain", "Tow Truck Pro",  "Bus Depot",     "Crane Works",
    "Mountain Jeep",  "River Rescue",  "Cargo Pilot",    "Street Sweeper", "Police Chase",
    "Farm Tractor",   "Ice Road",      "Drift Alley",    "Garbage Run",   "Ambulance Dash",
    "Forklift Hero",  "Monster Wheels", "Tram Line",     "Rocket Pad"};

// Three triangle waves a third of a turn apart, cut to 0..1. For h = 0 the waves are 3, 1 and 1,
// which less 1 and clamped give pure red. fract drops whole turns, so h may grow past 1.
vec3 Hue(float h) {
  const vec3 k = glm::abs(glm::fract(vec3(h) + vec3(0.0f, 2.0f / 3.0f, 1.0f / 3.0f)) * 6.0f - 3.0f);
  return glm::clamp(k - 1.0f, 0.0f, 1.0f);
}

// Each index moves the hue on by 0.137 of a turn, so neighbours in the list look different. Mixing
// in a quarter of dark grey keeps every channel between 0.025 and 0.775.
vec3 AppColour(int index) { return glm::mix(Hue(static_cast<float>(index) * 0.137f), vec3(0.1f), 0.25f); }

// A side view of a small vehicle, its body `size` wide around `c`.
void Vehicle(Picture& pic, vec2 c, float size, int index, vec4 colour) {
  const float w = size * 0.5f, h = size * 0.18f;
  // Three body styles: the cab's centre sits 0.15, 0.27 or 0.39 of w to the right. Its half width
  // is 0.38 of w, so even the last ends at 0.77 of w, still above the body.
  const float cab = (index % 3) * 0.12f;
  // Body and cab are joined into one shape before filling, so a translucent colour would not be
  // laid twice where they overlap. With y pointing down, the cab's negative offset puts it on top.
  pic.Fill([=](vec2 p) {
    float d = RoundBox(p, c, vec2(w, h), h * 0.4f);
    d = Union(d, RoundBox(p, c + vec2(w * (0.15f + cab), -h * 1.4f), vec2(w * 0.38f, h * 0.8f), h * 0.4f));
    return d;
  }, colour);
  // The wheels are centred on the body's lower edge. They are filled after the body, and each hub
  // after its tyre, because later fills cover earlier ones.
  for (float x : {-0.55f, 0.55f}) {
    pic.Fill([=](vec2 p) { return Circle(p, c + vec2(w * x, h), h * 0.9f); }, vec4(0.1f, 0.1f, 0.12f, 1));
    pic.Fill([=](vec2 p) { return Circle(p, c + vec2(w * x, h), h * 0.4f); }, vec4(0.8f, 0.8f, 0.85f, 1));
  }
}

}  // namespace

// Titles repeat after the table's end with a round number added to title and id, which keeps ids
// distinct. Index 24 gives "Harbour Tug 2" and an id ending in "harbourtug2"; the first round
// carries no number.
CatalogueApp AppAt(int index) {
  const size_t n = kTitles.size();
  const size_t i = static_cast<size_t>(index) % n;
  std::string title(kTitles[i]);
  std::string id = "com.orvane.";
  for (char ch : title) {
    if (ch != ' ') id += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  }
  if (static_cast<size_t>(index) >= n) {
    title += " " + std::to_string(index / static_cast<int>(n) + 1);
    id += std::to_string(index / static_cast<int>(n) + 1);
  }
  return {title, id};
}

// Paints a 192 pixel icon, back to front. The rounded square covers 4 to 188 both ways; outside it
// a PNG stays transparent.
std::string PaintIcon(int index, bool jpeg) {
  constexpr int kSize = 192;
  Picture pic(kSize, kSize);
  const vec3 base = AppColour(index);
  // A constant distance of -1 counts as inside everywhere, so the fill covers the whole picture.
  if (jpeg) pic.Fill([](vec2) { return -1.0f; }, vec4(base * 0.5f, 1));  // JPEG has no transparency
  pic.Fill([](vec2 p) { return RoundBox(p, vec2(96), vec2(92), 36); }, vec4(base, 1));
  // The hill's circle reaches below the icon, so it is clipped with the same rounded square as the
  // background; the two must be changed together.
  pic.Fill([](vec2 p) { return Circle(p, vec2(96, 150), 70) ; }, vec4(glm::mix(base, vec3(1), 0.25f), 1),
           [](vec2 p) { return RoundBox(p, vec2(96), vec2(92), 36); });
  pic.Fill([](vec2 p) { return Circle(p, vec2(140, 52), 18); }, vec4(1, 0.9f, 0.5f, 1));
  Vehicle(pic, vec2(92, 112), 120, index, vec4(1, 1, 1, 1));
  return pic.Encode(jpeg);
}

std::string PaintClosingPicture(int index) {
  Picture pic(640, 360);
  const vec3 base = AppColour(index);
  pic.Fill([](vec2) { return -1.0f; }, vec4(base * 0.6f, 1));
  // The distance is negative below y = 250, which makes the road a half plane down to the bottom
  // edge. The next fill is its 8 pixel line, from y 296 to 304.
  pic.Fill([](vec2 p) { return 250.0f - p.y; }, vec4(0.2f, 0.22f, 0.25f, 1));
  pic.Fill([](vec2 p) { return std::abs(p.y - 300.0f) - 4.0f; }, vec4(1, 1, 1, 0.8f));
  pic.Fill([](vec2 p) { return Circle(p, vec2(520, 90), 46); }, vec4(1, 0.9f, 0.5f, 1));
  Vehicle(pic, vec2(320, 230), 300, index, vec4(glm::mix(base, vec3(1), 0.6f), 1));
  // Comes last so that it lies over the wheels, whose lower edge reaches about y 333 while this
  // bar starts at 310.
  pic.Fill([](vec2 p) { return RoundBox(p, vec2(320, 330), vec2(110, 20), 18); }, vec4(0.16f, 0.62f, 0.33f, 1));
  return pic.Encode(false);
}

// Writes the catalogue as indented JSON in insertion order, so equal options give equal text. The
// options also produce variants of the document, such as one with no version or with the version
// as a string.
std::string Descriptor(const DescriptorOptions& o) {
  nlohmann::ordered_json doc = nlohmann::ordered_json::object();
  if (!o.no_version) {
    if (o.version_as_text) doc["Version"] = std::to_string(o.version);
    else doc["Version"] = o.version;
  }
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (int i = 0; i < o.count; ++i) {
    const CatalogueApp app = AppAt(i);
    // The extra path segment goes between the base and the usual path, so only the links of the
    // chosen indices change.
    const std::string fail = o.failing.count(i) ? "/fail" : "";
    nlohmann::ordered_json item;
    item["AppTitle"] = app.title;
    if (o.video) {
      item["VideoURL"] = o.base + fail + "/promo/video/" + std::to_string(i) + ".mp4";
      item["ImageURL"] = o.base + fail + "/promo/picture/" + std::to_string(i) + ".png";
    } else {
      // Every third icon is a JPEG: the client reads both whatever the file is called.
      item["IconUrl"] = o.base + fail + "/promo/icon/" + std::to_string(i) + (i % 3 == 2 ? ".jpg" : ".png");
    }
    // The entry at own_index keeps its usual title and links and only has its id replaced.
    item["Id"] = i == o.own_index ? o.own_id : app.id;
    if (o.video) {
      std::string flag;
      // With no list given, only the first app is full screen. Otherwise the last value repeats
      // for the remaining apps: {"Yes", "No"} over four apps gives Yes, No, No, No. An empty value
      // leaves the key out of that item.
      if (o.full_screen.empty()) flag = i == 0 ? "Yes" : "No";
      else flag = o.full_screen[std::min(static_cast<size_t>(i), o.full_screen.size() - 1)];
      if (!flag.empty()) item["IsFullScreen"] = flag;
    }
    list.push_back(std::move(item));
  }
  // The entries are still written, but under the other platform's key, so the document has no
  // Android list.
  if (o.no_list) doc["AppsList-iOS"] = list;
  else doc["AppsList-Android"] = list;
  return doc.dump(2) + "\n";
}

// --- video ------------------------------------------------------------------------------------

namespace {

// Owns every FFmpeg object of one video, so WriteVideo can return at any step. Members not reached
// yet are null, which FFmpeg's free functions accept. The streams belong to fmt and go with it,
// and pb must be closed first because it is reached through fmt.
struct Encoder {
  const ffmpeg::Api* ff = nullptr;
  AVFormatContext* fmt = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  AVStream* vstream = nullptr;
  AVStream* astream = nullptr;
  AVFrame* frame = nullptr;
  AVFrame* aframe = nullptr;
  AVPacket* pkt = nullptr;
  SwsContext* sws = nullptr;
  ~Encoder() {
    if (!ff) return;
    ff->sws_freeContext(sws);
    ff->av_packet_free(&pkt);
    ff->av_frame_free(&frame);
    ff->av_frame_free(&aframe);
    ff->avcodec_free_context(&video);
    ff->avcodec_free_context(&audio);
    if (fmt) {
      if (fmt->pb) ff->avio_closep(&fmt->pb);
      ff->avformat_free_context(fmt);
    }
  }
};

std::string AvError(const ffmpeg::Api* ff, int code) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {};
  ff->av_strerror(code, buf, sizeof buf);
  return buf;
}

// Moves all packets the encoder has ready into the file. EAGAIN means it wants more input and EOF
// that a flush is complete; both end the loop as success. Call it after each frame sent and again
// after the flush.
bool Drain(Encoder& e, AVCodecContext* ctx, AVStream* stream, std::string* error) {
  const ffmpeg::Api* ff = e.ff;
  for (;;) {
    const int r = ff->avcodec_receive_packet(ctx, e.pkt);
    if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
    if (r < 0) {
      *error = "encode: " + AvError(ff, r);
      return false;
    }
    // Every picture lasts one frame (x264 leaves the duration unset, and the muxer would give
    // the last picture none).
    if (ctx == e.video && e.pkt->duration <= 0) e.pkt->duration = 1;
    // The muxer may pick its own time base when the header is written. At 30 fps, one tick becomes
    // 512 if the stream runs at 1/15360. The duration is rescaled too, so it has to be set before
    // this.
    ff->av_packet_rescale_ts(e.pkt, ctx->time_base, stream->time_base);
    e.pkt->stream_index = stream->index;
    // This call takes over the packet's data and leaves the packet blank, so the same one is
    // reused without an unref.
    const int w = ff->av_interleaved_write_frame(e.fmt, e.pkt);
    if (w < 0) {
      *error = "write: " + AvError(ff, w);
      return false;
    }
  }
}

// One frame of the promotion: a road scrolling under the app's vehicle and a bar along the
// bottom that fills with the time.
void PaintFrame(std::vector<uint8_t>& rgba, int w, int h, int index, int n, int total) {
  const vec3 base = AppColour(index);
  const int road = h * 2 / 3;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      vec3 c;
      // The sky fades halfway to light grey at the horizon. On the road, 40 pixel dashes and gaps
      // move left 8 pixels a frame, so the pattern repeats every 10 frames.
      if (y < road) c = glm::mix(base, vec3(0.9f), static_cast<float>(y) / static_cast<float>(road) * 0.5f);
      else c = ((x + n * 8) / 40) % 2 && std::abs(y - (road + h) / 2) < 3 ? vec3(1) : vec3(0.2f, 0.22f, 0.25f);
      uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = static_cast<uint8_t>(c.r * 255);
      p[1] = static_cast<uint8_t>(c.g * 255);
      p[2] = static_cast<uint8_t>(c.b * 255);
      p[3] = 255;
    }
  }
  // The app's vehicle rocking along: a body, a cab and two wheels.
  const float cx = static_cast<float>(w) * (0.5f + 0.05f * static_cast<float>(std::sin(n * 0.2)));
  const float unit = static_cast<float>(h) / 12.0f;
  // Chosen so that the wheel centres, 0.6 units above it, fall on the road's upper edge. For h =
  // 360 the unit is 30, ground is 258 and the centres are at 240.
  const float ground = static_cast<float>(road) + unit * 0.6f;
  // Drops points outside the picture, as the vehicle can be wider than a narrow frame. Alpha keeps
  // the 255 set by the background.
  auto put = [&](int x, int y, vec3 c) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
    p[0] = static_cast<uint8_t>(c.r * 255), p[1] = static_cast<uint8_t>(c.g * 255), p[2] = static_cast<uint8_t>(c.b * 255);
  };
  for (int y = static_cast<int>(ground - unit * 4); y < static_cast<int>(ground); ++y) {
    for (int x = static_cast<int>(cx - unit * 3); x < static_cast<int>(cx + unit * 3); ++x) {
      const float fy = static_cast<float>(y), fx = static_cast<float>(x);
      const bool body = fy > ground - unit * 2.2f && fy < ground - unit * 0.6f;
      const bool cab = fy <= ground - unit * 2.2f && fx > cx - unit * 0.6f && fx < cx + unit * 1.8f;
      if (body || cab) put(x, y, vec3(0.95f));
    }
  }
  for (float wx : {cx - unit * 1.7f, cx + unit * 1.7f}) {
    const float wy = ground - unit * 0.6f;
    for (int y = static_cast<int>(wy - unit); y <= static_cast<int>(wy + unit); ++y) {
      for (int x = static_cast<int>(wx - unit); x <= static_cast<int>(wx + unit); ++x) {
        const float d = std::hypot(static_cast<float>(x) - wx, static_cast<float>(y) - wy);
        if (d < unit * 0.45f) put(x, y, vec3(0.8f));
        else if (d < unit * 0.9f) put(x, y, vec3(0.1f));
      }
    }
  }
  // Multiplies before dividing so that integer division loses little, and counts from n + 1 so
  // that the last frame fills the full width. The bar below is written without put, so h must be
  // at least 8.
  const int filled = w * (n + 1) / total;
  for (int y = h - 8; y < h; ++y) {
    for (int x = 0; x < filled; ++x) {
      uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = 255, p[1] = 200, p[2] = 50;
    }
  }
}

}  // namespace

// Writes one complete MP4 to path. The order is fixed by FFmpeg: open the encoders, describe all
// streams, write the header, send frames, flush, write the trailer. On failure it returns false
// with the reason in error, which must not be null; a partial file may remain.
bool WriteVideo(const std::string& path, int index, const VideoOptions& o, std::string* error) {
  const ffmpeg::Api* ff = ffmpeg::Get(error);
  if (!ff) return false;
  ff->av_log_set_level(AV_LOG_ERROR);  // the encoders' statistics are no news
  Encoder e;
  e.ff = ff;
  int r = ff->avformat_alloc_output_context2(&e.fmt, nullptr, "mp4", path.c_str());
  if (r < 0 || !e.fmt) {
    *error = "mp4 muxer: " + AvError(ff, r);
    return false;
  }
  // H.264 (baseline profile: no B-pictures) where this FFmpeg has an encoder for it, as a real
  // catalogue would serve: phones' and browsers' own decoders play it. Else MPEG-4 Part 2,
  // which the desktop decodes as well.
  auto open_video = [&](const AVCodec* codec) {
    // A missing encoder and one that refuses these settings both return false, so the caller moves
    // on to the next codec.
    if (!codec) return false;
    e.video = ff->avcodec_alloc_context3(codec);
    e.video->width = o.width;
    e.video->height = o.height;
    // One tick is one picture, so a frame's pts is simply its number.
    e.video->time_base = AVRational{1, o.fps};
    e.video->framerate = AVRational{o.fps, 1};
    e.video->pix_fmt = AV_PIX_FMT_YUV420P;
    e.video->gop_size = o.fps;
    e.video->bit_rate = 900'000;
    e.video->max_b_frames = 0;
    e.video->thread_count = 1;
    if (codec->id == AV_CODEC_ID_H264) e.video->profile = FF_PROFILE_H264_BASELINE;
    // MP4 keeps the codec's setup data in the file header, not in the packets. The flag must be
    // set before the encoder is opened.
    if (e.fmt->oformat->flags & AVFMT_GLOBALHEADER) e.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (ff->avcodec_open2(e.video, codec, nullptr) >= 0) return true;
    // Also resets the pointer to null, so the next codec starts with a fresh context.
    ff->avcodec_free_context(&e.video);
    return false;
  };
  if (!open_video(ff->avcodec_find_encoder(AV_CODEC_ID_H264)) &&
      !open_video(ff->avcodec_find_encoder(AV_CODEC_ID_MPEG4))) {
    *error = "no H.264 or MPEG-4 encoder opens in this FFmpeg for " + std::to_string(o.width) + "x" +
             std::to_string(o.height);
    return false;
  }
  e.vstream = ff->avformat_new_stream(e.fmt, nullptr);
  // Copied only after the encoder is open, because opening is what fills in the setup data the
  // muxer needs.
  ff->avcodec_parameters_from_context(e.vstream->codecpar, e.video);
  e.vstream->time_base = e.video->time_base;

  if (o.sound) {
    const AVCodec* acodec = ff->avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!acodec) {
      *error = "no AAC encoder in this FFmpeg";
      return false;
    }
    e.astream = ff->avformat_new_stream(e.fmt, nullptr);
    e.audio = ff->avcodec_alloc_context3(acodec);
    e.audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
    e.audio->sample_rate = 44100;
    ff->av_channel_layout_default(&e.audio->ch_layout, 1);
    e.audio->bit_rate = 64'000;
    e.audio->time_base = AVRational{1, e.audio->sample_rate};
    if (e.fmt->oformat->flags & AVFMT_GLOBALHEADER) e.audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if ((r = ff->avcodec_open2(e.audio, acodec, nullptr)) < 0) {
      *error = "open AAC encoder: " + AvError(ff, r);
      return false;
    }
    ff->avcodec_parameters_from_context(e.astream->codecpar, e.audio);
    e.astream->time_base = e.audio->time_base;
  }

  if ((r = ff->avio_open(&e.fmt->pb, path.c_str(), AVIO_FLAG_WRITE)) < 0) {
    *error = "open " + path + ": " + AvError(ff, r);
    return false;
  }
  if ((r = ff->avformat_write_header(e.fmt, nullptr)) < 0) {
    *error = "mp4 header: " + AvError(ff, r);
    return false;
  }
  e.pkt = ff->av_packet_alloc();
  e.frame = ff->av_frame_alloc();
  e.frame->format = AV_PIX_FMT_YUV420P;
  e.frame->width = o.width;
  e.frame->height = o.height;
  ff->av_frame_get_buffer(e.frame, 0);
  e.sws = ff->sws_getContext(o.width, o.height, AV_PIX_FMT_RGBA, o.width, o.height, AV_PIX_FMT_YUV420P,
                         SWS_BILINEAR, nullptr, nullptr, nullptr);
  // At least one frame, even for a length of zero; 2.5 seconds at 30 fps gives 75.
  const int total = std::max(1, static_cast<int>(std::lround(o.seconds * o.fps)));
  std::vector<uint8_t> rgba(static_cast<size_t>(o.width) * o.height * 4);
  int64_t samples_written = 0;
  // Each index is a semitone higher than the one before, starting at 220 Hz and wrapping after an
  // octave: index 3 gives about 262 Hz, index 12 is 220 again.
  const double tone = 220.0 * std::pow(2.0, (index % 12) / 12.0);
  for (int n = 0; n < total; ++n) {
    PaintFrame(rgba, o.width, o.height, index, n, total);
    // The encoder may still hold the previous picture's buffer, so this gives the frame a buffer
    // of its own before it is overwritten.
    ff->av_frame_make_writable(e.frame);
    const uint8_t* src[1] = {rgba.data()};
    const int stride[1] = {o.width * 4};
    ff->sws_scale(e.sws, src, stride, 0, o.height, e.frame->data, e.frame->linesize);
    e.frame->pts = n;
    if ((r = ff->avcodec_send_frame(e.video, e.frame)) < 0) {
      *error = "encode frame: " + AvError(ff, r);
      return false;
    }
    if (!Drain(e, e.video, e.vstream, error)) return false;
    // Sound up to the end of this picture frame.
    while (e.audio && samples_written * o.fps < static_cast<int64_t>(n + 1) * e.audio->sample_rate) {
      // Made on first use and then reused; its size is the encoder's frame_size, known once it is
      // open. At 30 fps a picture lasts 1470 samples, so with 1024 sample frames the first picture
      // gets two sound frames and the second gets one.
      if (!e.aframe) {
        e.aframe = ff->av_frame_alloc();
        e.aframe->format = e.audio->sample_fmt;
        e.aframe->nb_samples = e.audio->frame_size;
        e.aframe->sample_rate = e.audio->sample_rate;
        ff->av_channel_layout_copy(&e.aframe->ch_layout, &e.audio->ch_layout);
        ff->av_frame_get_buffer(e.aframe, 0);
      }
      ff->av_frame_make_writable(e.aframe);
      auto* out = reinterpret_cast<float*>(e.aframe->data[0]);
      for (int i = 0; i < e.aframe->nb_samples; ++i) {
        // Time comes from the running sample count, so the sine carries on without a jump from one
        // sound frame to the next.
        const double t = static_cast<double>(samples_written + i) / e.audio->sample_rate;
        out[i] = static_cast<float>(0.25 * std::sin(2.0 * std::numbers::pi * tone * t));
      }
      e.aframe->pts = samples_written;
      samples_written += e.aframe->nb_samples;
      if ((r = ff->avcodec_send_frame(e.audio, e.aframe)) < 0) {
        *error = "encode sound: " + AvError(ff, r);
        return false;
      }
      if (!Drain(e, e.audio, e.astream, error)) return false;
    }
  }
  // A null frame tells the encoder that no more input follows, and Drain then collects what it
  // held back. Both encoders must be emptied before the trailer, which completes the file's index.
  ff->avcodec_send_frame(e.video, nullptr);
  if (!Drain(e, e.video, e.vstream, error)) return false;
  if (e.audio) {
    ff->avcodec_send_frame(e.audio, nullptr);
    if (!Drain(e, e.audio, e.astream, error)) return false;
  }
  if ((r = ff->av_write_trailer(e.fmt)) < 0) {
    *error = "mp4 trailer: " + AvError(ff, r);
    return false;
  }
  return true;
}

// Returns the bytes of the MP4, or an empty string with error set when WriteVideo fails. The
// process id, the index and the address of options in the name keep calls running at once with
// separate options from sharing a file.
std::string EncodeVideo(int index, const VideoOptions& options, std::string* error) {
  // The MP4 muxer seeks back to finish its index, so the file is made on disk and read back.
  const std::filesystem::path tmp = std::filesystem::temp_directory_path() /
      ("md-promo-video-" + std::to_string(::getpid()) + "-" + std::to_string(index) + "-" +
       std::to_string(reinterpret_cast<uintptr_t>(&options)) + ".mp4");
  std::string bytes;
  if (WriteVideo(tmp.string(), index, options, error)) {
    std::ifstream in(tmp, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Runs after failure too, clearing away a partly written file. The error_code form keeps a
  // failed removal from throwing, so the bytes are still returned.
  std::error_code ec;
  std::filesystem::remove(tmp, ec);
  return bytes;
}

}  // namespace md::promo_tool
