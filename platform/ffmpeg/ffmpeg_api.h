#pragma once
// FFmpeg's libraries, opened when a video is first played or made instead of when the game
// starts. Linked at build time they and what they pull in (some eighty codec, network and
// picture libraries) cost every start about 25 ms in the dynamic loader and 15-20 MB of memory,
// for videos that most runs never show.
//
// Code that decodes or encodes calls FFmpeg through the table: `ff->avcodec_open2(...)`. The
// headers are FFmpeg's own, so the types, macros and inline helpers are used as usual.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <string>
#include <vector>

namespace md::ffmpeg {

#define MD_FFMPEG_FUNCTIONS(X)                                                                          \
  X(av_strerror) X(av_log_set_level) X(av_frame_alloc) X(av_frame_free) X(av_frame_unref)               \
  X(av_frame_get_buffer) X(av_frame_make_writable) X(av_channel_layout_copy) X(av_channel_layout_default) \
  X(av_packet_alloc) X(av_packet_free) X(av_packet_unref) X(av_packet_rescale_ts)                       \
  X(avcodec_alloc_context3) X(avcodec_free_context) X(avcodec_open2) X(avcodec_parameters_to_context)   \
  X(avcodec_parameters_from_context) X(avcodec_receive_frame) X(avcodec_send_packet)                    \
  X(avcodec_flush_buffers) X(avcodec_find_encoder) X(avcodec_send_frame) X(avcodec_receive_packet)      \
  X(avformat_open_input) X(avformat_find_stream_info) X(av_find_best_stream) X(avformat_close_input)    \
  X(av_read_frame) X(av_seek_frame) X(avformat_alloc_output_context2) X(avformat_new_stream)            \
  X(avformat_free_context) X(avformat_write_header) X(av_interleaved_write_frame) X(av_write_trailer)   \
  X(avio_open) X(avio_closep)                                                                           \
  X(sws_getCachedContext) X(sws_getContext) X(sws_scale) X(sws_freeContext)                             \
  X(swr_alloc_set_opts2) X(swr_init) X(swr_convert) X(swr_get_out_samples) X(swr_free)

struct Api {
#define MD_FFMPEG_FIELD(name) decltype(&::name) name = nullptr;
  MD_FFMPEG_FUNCTIONS(MD_FFMPEG_FIELD)
#undef MD_FFMPEG_FIELD
};

// The libraries the build's headers belong to, by their run-time names (libavformat.so.59...).
std::vector<std::string> LibraryNames();

// Opens `libraries` and finds every function of the table in them; false with the reason (the
// library or the function missing) otherwise. Libraries once opened stay open.
bool Open(const std::vector<std::string>& libraries, Api& api, std::string* error);

// The table for the build's libraries, opened on the first call; nullptr with the reason when
// they cannot be opened (every later call gives the same answer). The dynamic loader's state is
// the process's, so this one table is too.
const Api* Get(std::string* error);

}  // namespace md::ffmpeg
