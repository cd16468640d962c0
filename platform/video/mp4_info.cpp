#include "platform/video/mp4_info.h"

#include <cstdio>
#include <optional>
#include <string_view>

namespace md {
namespace {

// A box: its type and the bytes of its body. Bounds are checked on every read; a box that
// claims more bytes than its parent has ends the walk with an error.
struct Box {
  std::string_view type;
  const uint8_t* body = nullptr;
  size_t size = 0;
};

uint32_t Be32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}
uint64_t Be64(const uint8_t* p) { return (uint64_t{Be32(p)} << 32) | Be32(p + 4); }
uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

class Boxes {
 public:
  Boxes(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
  // The next box, nullopt at the end; `bad` is set when the bytes are not a box.
  std::optional<Box> Next(bool& bad) {
    const size_t left = static_cast<size_t>(end_ - p_);
    if (left == 0) return std::nullopt;
    if (left < 8) return bad = true, std::nullopt;
    uint64_t size = Be32(p_);
    size_t header = 8;
    if (size == 1) {
      if (left < 16) return bad = true, std::nullopt;
      size = Be64(p_ + 8);
      header = 16;
    } else if (size == 0) {
      size = left;  // to the end of the parent
    }
    if (size < header || size > left) return bad = true, std::nullopt;
    Box b{std::string_view(reinterpret_cast<const char*>(p_ + 4), 4), p_ + header,
          static_cast<size_t>(size) - header};
    p_ += size;
    return b;
  }

 private:
  const uint8_t* p_;
  const uint8_t* end_;
};

// The first child of `parent` of `type` (nullopt when there is none or the children are bad).
std::optional<Box> Child(const Box& parent, std::string_view type, size_t skip = 0) {
  if (parent.size < skip) return std::nullopt;
  Boxes boxes(parent.body + skip, parent.size - skip);
  bool bad = false;
  while (auto b = boxes.Next(bad)) {
    if (b->type == type) return b;
  }
  return std::nullopt;
}

std::string Hex2(unsigned v) {
  char buf[4];
  std::snprintf(buf, sizeof buf, "%02x", v & 0xffu);
  return buf;
}

// The codecs parameter of a visual sample entry (its body starts after the box header).
std::string CodecName(const Box& entry) {
  std::string name(entry.type);
  // A visual sample entry has 78 bytes of fixed fields before its child boxes.
  constexpr size_t kVisualFields = 78;
  if (entry.type == "avc1" || entry.type == "avc3") {
    if (auto avcc = Child(entry, "avcC", kVisualFields); avcc && avcc->size >= 4) {
      name += "." + Hex2(avcc->body[1]) + Hex2(avcc->body[2]) + Hex2(avcc->body[3]);
    }
  } else if (entry.type == "mp4v") {
    // esds: version and flags, then the ES descriptor holding the decoder configuration,
    // whose first byte is the object type (0x20: MPEG-4 Part 2).
    if (auto esds = Child(entry, "esds", kVisualFields)) {
      for (size_t i = 4; i + 2 < esds->size; ++i) {
        if (esds->body[i] == 0x04) {  // DecoderConfigDescriptor tag
          size_t j = i + 1;
          while (j < esds->size && (esds->body[j] & 0x80)) ++j;  // its length, 1 to 4 bytes
          if (j + 1 < esds->size) name += "." + Hex2(esds->body[j + 1]);
          break;
        }
      }
    }
  }
  return name;
}

}  // namespace

bool ReadMp4VideoInfo(const std::vector<uint8_t>& bytes, Mp4VideoInfo& out, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  Boxes top(bytes.data(), bytes.size());
  bool bad = false;
  std::optional<Box> moov;
  bool saw_ftyp = false;
  while (auto b = top.Next(bad)) {
    if (b->type == "ftyp") saw_ftyp = true;
    if (b->type == "moov") {
      moov = b;
      break;
    }
  }
  if (!moov) {
    if (!saw_ftyp) return fail("not an MP4 file");
    return fail(bad ? "the MP4 file is cut short or malformed before its header (moov)"
                    : "the MP4 file has no header (moov)");
  }

  Boxes traks(moov->body, moov->size);
  while (auto trak = traks.Next(bad)) {
    if (trak->type != "trak") continue;
    auto mdia = Child(*trak, "mdia");
    if (!mdia) continue;
    auto hdlr = Child(*mdia, "hdlr");
    if (!hdlr || hdlr->size < 12 || std::string_view(reinterpret_cast<const char*>(hdlr->body + 8), 4) != "vide")
      continue;
    auto mdhd = Child(*mdia, "mdhd");
    auto minf = Child(*mdia, "minf");
    auto stbl = minf ? Child(*minf, "stbl") : std::nullopt;
    if (!mdhd || !stbl) return fail("the MP4 file's picture track lacks its timing or sample description");
    const auto stsd = Child(*stbl, "stsd");
    const auto stts = Child(*stbl, "stts");
    if (!stsd || !stts) return fail("the MP4 file's picture track lacks its timing or sample description");

    // mdhd: version 0 has 32-bit times, version 1 64-bit ones.
    uint64_t timescale = 0, length = 0;
    if (mdhd->size >= 24 && mdhd->body[0] == 0) {
      timescale = Be32(mdhd->body + 12);
      length = Be32(mdhd->body + 16);
    } else if (mdhd->size >= 36 && mdhd->body[0] == 1) {
      timescale = Be32(mdhd->body + 20);
      length = Be64(mdhd->body + 24);
    } else {
      return fail("the MP4 file's media header (mdhd) is malformed");
    }
    if (timescale == 0) return fail("the MP4 file's picture track has no time scale");

    // stts: entry count, then (sample count, sample duration) pairs.
    if (stts->size < 8) return fail("the MP4 file's time-to-sample table (stts) is malformed");
    const uint32_t entries = Be32(stts->body + 4);
    if (entries > (stts->size - 8) / 8) return fail("the MP4 file's time-to-sample table (stts) is cut short");
    int64_t frames = 0;
    uint32_t most = 0, usual_delta = 0;  // the duration most pictures have
    for (uint32_t i = 0; i < entries; ++i) {
      const uint32_t count = Be32(stts->body + 8 + 8 * i);
      const uint32_t delta = Be32(stts->body + 12 + 8 * i);
      frames += count;
      if (count > most && delta > 0) most = count, usual_delta = delta;
    }

    // stsd: version and flags, entry count, then the first sample entry box, whose visual
    // fields carry the picture's size at bytes 24..27 of its body.
    if (stsd->size < 8 || Be32(stsd->body + 4) == 0) return fail("the MP4 file's picture track has no sample description");
    Boxes entries_box(stsd->body + 8, stsd->size - 8);
    auto entry = entries_box.Next(bad);
    if (!entry || entry->size < 28) return fail("the MP4 file's picture sample description is malformed");
    out.width = Be16(entry->body + 24);
    out.height = Be16(entry->body + 26);
    if (out.width <= 0 || out.height <= 0) return fail("the MP4 file's picture has no size");
    out.codec = CodecName(*entry);
    out.frame_count = frames;
    // The rate from the duration most pictures have (a muxer may give the last one none, and
    // the track's length may end where the last picture starts); the length from the rate.
    if (usual_delta > 0) {
      out.frame_rate = static_cast<double>(timescale) / usual_delta;
      out.duration = static_cast<double>(frames) / out.frame_rate;
    } else {
      out.duration = static_cast<double>(length) / static_cast<double>(timescale);
      out.frame_rate = out.duration > 0.0 && frames > 0 ? static_cast<double>(frames) / out.duration : 0.0;
    }
    return true;
  }
  if (bad) return fail("the MP4 file's header (moov) is malformed");
  return fail("the MP4 file has no picture track");
}

}  // namespace md
