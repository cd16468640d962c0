/*
 * Plays back a video file's pictures one at a time as RGBA images and decodes its sound in one go,
 * through a table of FFmpeg functions. Open sets up the reader and the picture decoder, and the
 * other methods count on them being there. NextFrame and SkipFrame share Decode, which moves one
 * common position forward through the file; `flushing` and `ended` carry the end of the file from
 * call to call until Rewind clears them. DecodeSound uses a reader and decoder of its own, so it
 * does not disturb that position.
 */
#include "platform/video/video_file.h"

#include "platform/ffmpeg/ffmpeg_api.h"

#include <cmath>

namespace md {
namespace {

std::string AvError(const ffmpeg::Api* ff, int code) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {};
  ff->av_strerror(code, buf, sizeof buf);
  return buf;
}

// Pictures larger than this are refused: a promotion video is a phone screen at most.
constexpr int kMaxSide = 4096;

}  // namespace

// Owns the FFmpeg objects. Open fills it step by step, so an early return there releases whatever
// exists so far through the destructor.
struct VideoFile::Impl {
  const ffmpeg::Api* ff = nullptr;
  AVFormatContext* fmt = nullptr;
  AVCodecContext* codec = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* pkt = nullptr;
  SwsContext* sws = nullptr;
  int stream = -1;
  bool flushing = false;  // the file ended; the decoder gives back what it holds
  bool ended = false;
  std::filesystem::path path;
  std::string error;

  // Without `ff` nothing was allocated. Otherwise some pointers may still be null, which these
  // FFmpeg functions accept.
  ~Impl() {
    if (!ff) return;
    ff->sws_freeContext(sws);
    ff->av_packet_free(&pkt);
    ff->av_frame_free(&frame);
    ff->avcodec_free_context(&codec);
    ff->avformat_close_input(&fmt);
  }
};

VideoFile::VideoFile(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
VideoFile::~VideoFile() = default;

// Returns null with the reason in `*error`, which must point to a string since it is written
// without a check.
std::unique_ptr<VideoFile> VideoFile::Open(const std::filesystem::path& path, std::string* error) {
  auto impl = std::make_unique<Impl>();
  impl->path = path;
  std::error_code ec;
  // The error_code overload does not throw; a path that cannot be examined counts as no file.
  if (!std::filesystem::is_regular_file(path, ec)) {
    *error = "no such file";
    return nullptr;
  }
  const ffmpeg::Api* ff = ffmpeg::Get(error);
  if (!ff) return nullptr;
  impl->ff = ff;
  // Failures come back as our own errors; FFmpeg's own chatter stays off the console.
  ff->av_log_set_level(AV_LOG_QUIET);
  int r = ff->avformat_open_input(&impl->fmt, path.string().c_str(), nullptr, nullptr);
  if (r < 0) {
    *error = "not a video file (" + AvError(ff, r) + ")";
    return nullptr;
  }
  // Reads some packets ahead, because some formats describe their streams only in the data. The
  // stream choice and the codec parameters below build on this.
  if ((r = ff->avformat_find_stream_info(impl->fmt, nullptr)) < 0) {
    *error = "unreadable video file (" + AvError(ff, r) + ")";
    return nullptr;
  }
  const AVCodec* decoder = nullptr;
  // The two -1 values ask for no particular stream and no related one; the call also fills in the
  // matching decoder.
  impl->stream = ff->av_find_best_stream(impl->fmt, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
  if (impl->stream < 0 || !decoder) {
    *error = "the file has no picture stream we decode";
    return nullptr;
  }
  impl->codec = ff->avcodec_alloc_context3(decoder);
  // Carries the size and the codec's setup data from the file to the decoder, so it has to come
  // before avcodec_open2.
  ff->avcodec_parameters_to_context(impl->codec, impl->fmt->streams[impl->stream]->codecpar);
  impl->codec->thread_count = 1;  // decoding runs on the game's loop, one picture per shown frame
  if ((r = ff->avcodec_open2(impl->codec, decoder, nullptr)) < 0) {
    *error = "cannot open the picture decoder (" + AvError(ff, r) + ")";
    return nullptr;
  }
  // At the limit an RGBA picture takes 4096 * 4096 * 4 bytes, which is 64 MiB.
  if (impl->codec->width <= 0 || impl->codec->height <= 0 || impl->codec->width > kMaxSide ||
      impl->codec->height > kMaxSide) {
    *error = "picture size " + std::to_string(impl->codec->width) + "x" + std::to_string(impl->codec->height) +
             " is not one we play";
    return nullptr;
  }
  impl->frame = ff->av_frame_alloc();
  impl->pkt = ff->av_packet_alloc();
  return std::unique_ptr<VideoFile>(new VideoFile(std::move(impl)));
}

int VideoFile::width() const { return impl_->codec->width; }
int VideoFile::height() const { return impl_->codec->height; }
const std::string& VideoFile::error() const { return impl_->error; }

// Prefers the average rate, then FFmpeg's base rate, then 30. A rate of 30000/1001 gives about
// 29.97.
double VideoFile::frame_rate() const {
  const AVStream* s = impl_->fmt->streams[impl_->stream];
  AVRational r = s->avg_frame_rate.num > 0 ? s->avg_frame_rate : s->r_frame_rate;
  return r.num > 0 && r.den > 0 ? av_q2d(r) : 30.0;
}

// The stream's length is in its own time base: 90000 units of 1/30000 s are 3 s. The container's
// is in AV_TIME_BASE units, and 0 means neither is known.
double VideoFile::duration() const {
  const AVStream* s = impl_->fmt->streams[impl_->stream];
  if (s->duration > 0) return static_cast<double>(s->duration) * av_q2d(s->time_base);
  if (impl_->fmt->duration > 0) return static_cast<double>(impl_->fmt->duration) / AV_TIME_BASE;
  return 0.0;
}

// Falls back to an estimate when the container stores no count: 10 s at 29.97 gives 299.7, rounded
// to 300.
int64_t VideoFile::frame_count() const {
  const AVStream* s = impl_->fmt->streams[impl_->stream];
  if (s->nb_frames > 0) return s->nb_frames;
  return static_cast<int64_t>(std::llround(duration() * frame_rate()));
}

bool VideoFile::NextFrame(Image& out, double* pts) { return Decode(&out, pts); }
// Skipping still decodes, since later pictures may be built from this one; only the conversion to
// RGBA is saved.
bool VideoFile::SkipFrame(double* pts) { return Decode(nullptr, pts); }

// Asks the decoder for a picture first and feeds it a packet only when it wants more input. False
// means the end or a failure, and only a failure writes `error`.
bool VideoFile::Decode(Image* out, double* pts) {
  const ffmpeg::Api* ff = impl_->ff;
  Impl& m = *impl_;
  if (m.ended) return false;
  for (;;) {
    int r = ff->avcodec_receive_frame(m.codec, m.frame);
    if (r == 0) break;
    if (r == AVERROR_EOF) {
      m.ended = true;
      return false;
    }
    if (r != AVERROR(EAGAIN)) {
      m.error = "picture decoding failed (" + AvError(ff, r) + ")";
      m.ended = true;
      return false;
    }
    // The decoder has already had its last, empty packet, so a request for more input can only
    // mean the end. Without this the loop would read past the end of the file again.
    if (m.flushing) {
      m.ended = true;
      return false;
    }
    // Feed the decoder the next packet of our stream; at the end of the file, the empty packet
    // that makes it hand back the pictures it still holds.
    for (;;) {
      r = ff->av_read_frame(m.fmt, m.pkt);
      // Any failed read is taken as the end of the file, so the pictures still inside the decoder
      // come out first.
      if (r < 0) {
        m.flushing = true;
        ff->avcodec_send_packet(m.codec, nullptr);
        break;
      }
      // Has to be noted before av_packet_unref, which resets the packet's fields, the stream index
      // included.
      const bool ours = m.pkt->stream_index == m.stream;
      if (ours) r = ff->avcodec_send_packet(m.codec, m.pkt);
      ff->av_packet_unref(m.pkt);
      if (ours) {
        if (r < 0 && r != AVERROR(EAGAIN)) {
          m.error = "picture decoding failed (" + AvError(ff, r) + ")";
          m.ended = true;
          return false;
        }
        // One packet of ours per round, then back to the decoder, which may need several before it
        // gives a picture.
        break;
      }
    }
  }
  const AVStream* s = m.fmt->streams[m.stream];
  const int64_t ts = m.frame->best_effort_timestamp != AV_NOPTS_VALUE ? m.frame->best_effort_timestamp : m.frame->pts;
  const int64_t start = s->start_time != AV_NOPTS_VALUE ? s->start_time : 0;
  // Time counts from the stream's own start: with a time base of 1/30000, start 1001 and timestamp
  // 31031 give 30030 / 30000 = 1.001 s.
  if (pts) *pts = ts == AV_NOPTS_VALUE ? 0.0 : static_cast<double>(ts - start) * av_q2d(s->time_base);
  if (out) {
    const int w = m.frame->width, h = m.frame->height;
    // The context is reused while size and pixel format stay the same and rebuilt when they
    // change. Source and target sizes are equal, so nothing is scaled.
    m.sws = ff->sws_getCachedContext(m.sws, w, h, static_cast<AVPixelFormat>(m.frame->format), w, h,
                                 AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!m.sws) {
      m.error = "no conversion to RGBA for this picture format";
      ff->av_frame_unref(m.frame);
      return false;
    }
    // A caller that passes the same Image again keeps its buffer. When the size matches, `rgba`
    // must already hold w * h * 4 bytes.
    if (out->width != w || out->height != h) {
      out->width = w;
      out->height = h;
      out->rgba.assign(static_cast<size_t>(w) * h * 4, 0);
    }
    uint8_t* dst[4] = {out->rgba.data(), nullptr, nullptr, nullptr};
    // RGBA is a single plane with no gap between rows: a picture 640 wide has rows of 2560 bytes.
    int stride[4] = {w * 4, 0, 0, 0};
    ff->sws_scale(m.sws, m.frame->data, m.frame->linesize, 0, h, dst, stride);
  }
  ff->av_frame_unref(m.frame);
  return true;
}

bool VideoFile::Rewind() {
  const ffmpeg::Api* ff = impl_->ff;
  Impl& m = *impl_;
  // The target is the stream's start time, which need not be 0; the backward flag picks a key
  // frame at or before it.
  const int r = ff->av_seek_frame(m.fmt, m.stream, m.fmt->streams[m.stream]->start_time != AV_NOPTS_VALUE
                                                   ? m.fmt->streams[m.stream]->start_time : 0,
                              AVSEEK_FLAG_BACKWARD);
  // Drops pictures from the old position and takes the decoder out of its drained state; otherwise
  // it would go on reporting the end.
  ff->avcodec_flush_buffers(m.codec);
  m.flushing = false;
  m.ended = false;
  if (r < 0) {
    m.error = "cannot go back to the start (" + AvError(ff, r) + ")";
    // After a failed seek the position is unknown, so Decode is kept from going on.
    m.ended = true;
    return false;
  }
  return true;
}

// DecodeSound finishes its work before it returns, so there is no sound left to wait for.
bool VideoFile::SoundPending() const { return false; }

// Gives interleaved stereo floats at `rate`, cut to `max_seconds`, or null when the file cannot be
// opened or yields no samples.
std::shared_ptr<AudioClip> VideoFile::DecodeSound(int rate, double max_seconds) {
  const ffmpeg::Api* ff = impl_->ff;
  // A second reader of the same file, so the pictures' position is left alone.
  AVFormatContext* fmt = nullptr;
  if (ff->avformat_open_input(&fmt, impl_->path.string().c_str(), nullptr, nullptr) < 0) return nullptr;
  std::shared_ptr<AudioClip> clip;
  const AVCodec* decoder = nullptr;
  AVCodecContext* codec = nullptr;
  SwrContext* swr = nullptr;
  AVPacket* pkt = ff->av_packet_alloc();
  AVFrame* frame = ff->av_frame_alloc();
  std::vector<float> samples;
  // A frame here is one sample for each channel: 2 s at 48000 is 96000 frames, or 192000 floats.
  const size_t max_frames = static_cast<size_t>(max_seconds * rate);
  int stream = -1;
  if (ff->avformat_find_stream_info(fmt, nullptr) >= 0) {
    stream = ff->av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
  }
  if (stream >= 0 && decoder) {
    codec = ff->avcodec_alloc_context3(decoder);
    ff->avcodec_parameters_to_context(codec, fmt->streams[stream]->codecpar);
    codec->thread_count = 1;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    if (ff->avcodec_open2(codec, decoder, nullptr) >= 0 &&
        ff->swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_FLT, rate, &codec->ch_layout, codec->sample_fmt,
                            codec->sample_rate, 0, nullptr) >= 0 &&
        ff->swr_init(swr) >= 0) {
      // Takes the frames the decoder has ready and appends them, converted, to `samples`.
      auto drain = [&] {
        while (ff->avcodec_receive_frame(codec, frame) == 0) {
          // An upper bound that includes what the resampler still holds. With room for 1100 and
          // 1024 delivered, the vector grows by 2200 floats and is then cut back to 2048 new ones.
          const int room = ff->swr_get_out_samples(swr, frame->nb_samples);
          const size_t at = samples.size();
          samples.resize(at + static_cast<size_t>(room) * 2);
          // Taken after the resize, which may have moved the data.
          uint8_t* out[1] = {reinterpret_cast<uint8_t*>(samples.data() + at)};
          const int got = ff->swr_convert(swr, out, room, const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
          // A failed conversion returns a negative number, which counts as 0 and removes the room
          // just added.
          samples.resize(at + static_cast<size_t>(std::max(got, 0)) * 2);
          ff->av_frame_unref(frame);
        }
      };
      // The limit is tested between packets, so the last one may overshoot it; the resize after
      // the loop trims the excess.
      while (samples.size() / 2 < max_frames && ff->av_read_frame(fmt, pkt) >= 0) {
        if (pkt->stream_index == stream && ff->avcodec_send_packet(codec, pkt) >= 0) drain();
        ff->av_packet_unref(pkt);
      }
      // The empty packet makes the decoder release the frames it was holding back.
      ff->avcodec_send_packet(codec, nullptr);
      drain();
      if (samples.size() / 2 > max_frames) samples.resize(max_frames * 2);
      if (!samples.empty()) clip = std::make_shared<AudioClip>(impl_->path.filename().string(), 2, rate, std::move(samples));
    }
  }
  // Reached with or without a usable sound stream; pointers that were never set are still null,
  // which these calls accept.
  ff->swr_free(&swr);
  ff->av_frame_free(&frame);
  ff->av_packet_free(&pkt);
  ff->avcodec_free_context(&codec);
  ff->avformat_close_input(&fmt);
  return clip;
}

}  // namespace md
