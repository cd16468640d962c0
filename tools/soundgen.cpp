// md_soundgen: synthesises the game's sounds and music loops and writes them as files.
//
//   md_soundgen content/audio
//
// Short effects are 16-bit mono WAV; the two music loops are stereo Ogg Vorbis whose tails wrap
// around to their beginning, so they loop without a seam. The output is the same on every run
// (fixed random seeds), so regenerating changes nothing unless this file changed.

#include "platform/audio/audio_clip.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 48000;
constexpr float kTau = 6.2831853f;

struct Rng {
  uint32_t s;
  float Next() {  // -1..1
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return static_cast<float>(s & 0xffffff) / static_cast<float>(0x800000) - 1.0f;
  }
};

float Midi(float note) { return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f); }

// A mono buffer that notes are added into; with `wrap` a note past the end continues at the start.
struct Track {
  std::vector<float> s;
  bool wrap = false;
  explicit Track(float seconds, bool wrap_around = false)
      : s(static_cast<size_t>(seconds * kRate)), wrap(wrap_around) {}
  void Add(size_t at, float v) {
    if (wrap) s[at % s.size()] += v;
    else if (at < s.size()) s[at] += v;
  }
  // Adds `seconds` of `voice(t)` starting at `start` seconds.
  void Note(float start, float seconds, const std::function<float(float)>& voice) {
    const auto first = static_cast<size_t>(start * kRate);
    const auto n = static_cast<size_t>(seconds * kRate);
    for (size_t k = 0; k < n; ++k) Add(first + k, voice(static_cast<float>(k) / kRate));
  }
};

// Envelope: attack then exponential decay.
float Env(float t, float attack, float decay) {
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / decay);
}

// A soft bell: a few inharmonic partials.
float Bell(float t, float hz) {
  return std::sin(kTau * hz * t) * 0.6f + std::sin(kTau * hz * 2.01f * t) * 0.25f * std::exp(-t * 6.0f) +
         std::sin(kTau * hz * 3.02f * t) * 0.12f * std::exp(-t * 10.0f);
}

// A band-limited-ish saw from a few harmonics (no aliasing at these pitches).
float Saw(float t, float hz, int harmonics = 8) {
  float v = 0.0f;
  for (int h = 1; h <= harmonics; ++h) v += std::sin(kTau * hz * h * t) / static_cast<float>(h);
  return v * 0.55f;
}

void Normalise(std::vector<float>& s, float peak) {
  float m = 0.0f;
  for (float v : s) m = std::max(m, std::abs(v));
  if (m > 0.0f)
    for (float& v : s) v *= peak / m;
}

// Fades the first and last few milliseconds so a one-shot starts and ends without a click.
void Edges(std::vector<float>& s, float ms = 3.0f) {
  const auto n = std::min(s.size() / 2, static_cast<size_t>(ms * kRate / 1000.0f));
  for (size_t k = 0; k < n; ++k) {
    const float g = static_cast<float>(k) / static_cast<float>(n);
    s[k] *= g;
    s[s.size() - 1 - k] *= g;
  }
}

bool WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  const auto tmp = path.string() + ".part";
  {
    std::ofstream out(tmp, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) return false;
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  return !ec;
}

bool WriteWav(const std::filesystem::path& path, std::vector<float> s) {
  Edges(s);
  md::AudioClip clip(path.stem().string(), 1, kRate, std::move(s));
  return WriteFile(path, md::EncodeWav16(clip));
}

bool WriteLoopWav(const std::filesystem::path& path, std::vector<float> s) {
  md::AudioClip clip(path.stem().string(), 1, kRate, std::move(s));
  return WriteFile(path, md::EncodeWav16(clip));
}

bool WriteOgg(const std::filesystem::path& path, const std::vector<float>& left, const std::vector<float>& right) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, 2, kRate, 0.25f) != 0) return false;
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_comment_add_tag(&vc, "ENCODER", "md_soundgen");
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 20260101);
  std::vector<uint8_t> bytes;
  auto put_page = [&](const ogg_page& og) {
    bytes.insert(bytes.end(), og.header, og.header + og.header_len);
    bytes.insert(bytes.end(), og.body, og.body + og.body_len);
  };
  ogg_packet header, comment, code;
  vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comment);
  ogg_stream_packetin(&os, &code);
  ogg_page og;
  while (ogg_stream_flush(&os, &og)) put_page(og);
  const size_t total = left.size();
  size_t at = 0;
  bool eos = false;
  while (!eos) {
    const size_t n = std::min<size_t>(1024, total - at);
    if (n == 0) {
      vorbis_analysis_wrote(&vd, 0);
    } else {
      float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      for (size_t k = 0; k < n; ++k) {
        buf[0][k] = left[at + k];
        buf[1][k] = right[at + k];
      }
      vorbis_analysis_wrote(&vd, static_cast<int>(n));
      at += n;
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        while (ogg_stream_pageout(&os, &og)) {
          put_page(og);
          if (ogg_page_eos(&og)) eos = true;
        }
      }
    }
  }
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return WriteFile(path, bytes);
}

// --- the effects --------------------------------------------------------------------------------

std::vector<float> Click() {
  Track t(0.06f);
  Rng rng{7};
  t.Note(0, 0.06f, [&](float x) {
    return (std::sin(kTau * 1750.0f * x) * 0.7f + rng.Next() * 0.25f * std::exp(-x * 300.0f)) * Env(x, 0.0008f, 0.012f);
  });
  Normalise(t.s, 0.7f);
  return t.s;
}

std::vector<float> Popup() {
  Track t(0.22f);
  float phase = 0.0f;
  t.Note(0, 0.22f, [&](float x) {
    const float hz = 380.0f + 700.0f * std::min(x / 0.12f, 1.0f);
    phase += kTau * hz / kRate;
    return (std::sin(phase) + 0.3f * std::sin(2.0f * phase)) * Env(x, 0.004f, 0.06f);
  });
  Normalise(t.s, 0.65f);
  return t.s;
}

std::vector<float> Star() {
  Track t(0.9f);
  const float notes[] = {84, 91, 96};  // C6 G6 C7: a bright chime
  for (int i = 0; i < 3; ++i) {
    t.Note(i * 0.045f, 0.8f, [&, i](float x) { return Bell(x, Midi(notes[i])) * Env(x, 0.002f, 0.22f) * (1.0f - 0.2f * i); });
  }
  Rng rng{11};
  t.Note(0, 0.5f, [&](float x) { return rng.Next() * 0.05f * Env(x, 0.001f, 0.05f); });  // sparkle
  Normalise(t.s, 0.7f);
  return t.s;
}

std::vector<float> Success() {
  Track t(1.6f);
  const float notes[] = {72, 76, 79, 84};  // C E G C: a rising major fanfare
  for (int i = 0; i < 4; ++i) {
    const float len = i == 3 ? 1.2f : 0.5f;
    t.Note(i * 0.12f, len, [&, i](float x) {
      return (Bell(x, Midi(notes[i])) * 0.7f + Saw(x, Midi(notes[i]), 5) * 0.25f) * Env(x, 0.005f, i == 3 ? 0.45f : 0.18f);
    });
  }
  Normalise(t.s, 0.75f);
  return t.s;
}

std::vector<float> Failure() {
  Track t(1.5f);
  const float notes[] = {67, 66, 65, 64};  // G F# F E: the sinking "wah wah"
  for (int i = 0; i < 4; ++i) {
    const float len = i == 3 ? 0.75f : 0.3f;
    t.Note(i * 0.26f, len, [&, i](float x) {
      const float vib = i == 3 ? 1.0f + 0.012f * std::sin(kTau * 6.0f * x) : 1.0f;
      const float wah = 0.5f + 0.5f * std::sin(kTau * 2.5f * x - 1.5f);
      return Saw(x, Midi(notes[i] - 12) * vib, 3 + static_cast<int>(wah * 5)) * Env(x, 0.02f, i == 3 ? 0.4f : 0.2f);
    });
  }
  Normalise(t.s, 0.7f);
  return t.s;
}

std::vector<float> Select() {
  Track t(0.2f);
  t.Note(0, 0.08f, [](float x) { return std::sin(kTau * 660.0f * x) * Env(x, 0.002f, 0.03f); });
  t.Note(0.06f, 0.14f, [](float x) { return std::sin(kTau * 990.0f * x) * Env(x, 0.002f, 0.05f); });
  Normalise(t.s, 0.6f);
  return t.s;
}

// --- the looping effects (no edge fades: they must join end to start without a seam) -------------

// The light set's two-tone siren: high and low notes glide into each other, a full cycle per loop.
std::vector<float> Siren() {
  constexpr float kPeriod = 1.2f;
  const auto n = static_cast<size_t>(kPeriod * kRate);
  auto hz = [](float x) {
    const float s = std::sin(kTau * x / kPeriod);
    const float square = std::tanh(s * 6.0f);  // mostly high or low, short glides between
    return 740.0f + 160.0f * square;
  };
  // Scale the pitch a hair so the loop holds a whole number of cycles: no click at the seam.
  double cycles = 0.0;
  for (size_t k = 0; k < n; ++k) cycles += hz(static_cast<float>(k) / kRate) / kRate;
  const double fit = std::round(cycles) / cycles;
  std::vector<float> s(n);
  double phase = 0.0;
  for (size_t k = 0; k < n; ++k) {
    const float p = static_cast<float>(phase);
    s[k] = std::sin(p) * 0.7f + std::sin(3.0f * p) * 0.2f + std::sin(5.0f * p) * 0.08f;
    phase += kTau * hz(static_cast<float>(k) / kRate) * fit / kRate;
  }
  Normalise(s, 0.6f);
  return s;
}

// The results screen's counting tick: four short clicks a quarter second, silent at both ends.
std::vector<float> Tick() {
  Track t(0.24f);
  Rng rng{23};
  for (int i = 0; i < 4; ++i) {
    t.Note(i * 0.06f + 0.004f, 0.03f, [&](float x) {
      return (std::sin(kTau * 2400.0f * x) * 0.6f + rng.Next() * 0.3f) * Env(x, 0.0005f, 0.006f);
    });
  }
  Normalise(t.s, 0.5f);
  return t.s;
}

// The engine at idle: a firing pulse thirty times a second ringing the exhaust's two resonances.
// The vehicle raises its pitch with the revs; a whole number of pulses makes the loop seamless.
std::vector<float> Engine() {
  constexpr float kFiring = 30.0f;
  const auto n = static_cast<size_t>(kRate);  // one second: exactly thirty pulses
  std::vector<float> s(n);
  Rng rng{31};
  float rumble = 0.0f;
  for (size_t k = 0; k < n; ++k) {
    const float t = static_cast<float>(k) / kRate;
    const float pulse = std::fmod(t * kFiring, 1.0f) / kFiring;  // seconds since this pulse fired
    const float body = std::sin(kTau * 110.0f * pulse) * std::exp(-pulse / 0.009f);
    const float rasp = std::sin(kTau * 270.0f * pulse) * 0.35f * std::exp(-pulse / 0.004f);
    rumble += (rng.Next() - rumble) * 0.08f;  // low-passed noise, the mechanical hum
    s[k] = body + rasp + rumble * 0.6f * (0.4f + std::exp(-pulse / 0.012f));
  }
  Normalise(s, 0.6f);
  return s;
}

// --- the music loops -----------------------------------------------------------------------------

struct Stereo {
  std::vector<float> l, r;
};

Stereo Mix(std::vector<std::pair<Track*, float>> tracks, float peak) {
  const size_t n = tracks.front().first->s.size();
  Stereo out{std::vector<float>(n), std::vector<float>(n)};
  for (auto& [track, pan] : tracks) {
    const float gl = std::sqrt(0.5f * (1.0f - pan)), gr = std::sqrt(0.5f * (1.0f + pan));
    for (size_t k = 0; k < n; ++k) {
      out.l[k] += track->s[k] * gl;
      out.r[k] += track->s[k] * gr;
    }
  }
  float m = 0.0f;
  for (size_t k = 0; k < n; ++k) m = std::max({m, std::abs(out.l[k]), std::abs(out.r[k])});
  for (size_t k = 0; k < n; ++k) {
    out.l[k] *= peak / m;
    out.r[k] *= peak / m;
  }
  return out;
}

// Calm and bright: I - vi - IV - V in C at 96 beats a minute, pad, bass and a bell arpeggio.
Stereo MenuMusic() {
  const float bpm = 96.0f, beat = 60.0f / bpm;
  const int bars = 8;
  const float seconds = bars * 4 * beat;
  Track pad(seconds, true), bass(seconds, true), arp(seconds, true);
  const int chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
  const int roots[4] = {48, 45, 41, 43};
  for (int bar = 0; bar < bars; ++bar) {
    const int c = bar % 4;
    const float t0 = bar * 4 * beat;
    for (int n : chords[c]) {
      pad.Note(t0, 4 * beat + 0.6f, [&](float x) {
        const float e = std::min(x / 0.4f, 1.0f) * std::exp(-std::max(0.0f, x - 4 * beat) / 0.25f);
        return (Saw(x, Midi(n), 4) * 0.5f + std::sin(kTau * Midi(n) * 1.003f * x) * 0.5f) * e * 0.22f;
      });
    }
    for (int b = 0; b < 4; ++b) {
      bass.Note(t0 + b * beat, beat, [&](float x) {
        return (std::sin(kTau * Midi(roots[c]) * x) + 0.3f * std::sin(kTau * Midi(roots[c]) * 2 * x)) * Env(x, 0.01f, 0.25f) * 0.5f;
      });
    }
    for (int s = 0; s < 8; ++s) {
      const int n = chords[c][s % 3] + 12 * (s / 3 % 2 + 1);
      arp.Note(t0 + s * beat * 0.5f, 0.9f, [&, n](float x) { return Bell(x, Midi(static_cast<float>(n))) * Env(x, 0.003f, 0.25f) * 0.18f; });
    }
  }
  return Mix({{&pad, -0.3f}, {&bass, 0.0f}, {&arp, 0.35f}}, 0.6f);
}

// Driving: A minor at 128 beats a minute with kick, hats, an eighth-note bass and a lead riff.
Stereo MissionMusic() {
  const float bpm = 128.0f, beat = 60.0f / bpm;
  const int bars = 8;
  const float seconds = bars * 4 * beat;
  Track drums(seconds, true), hats(seconds, true), bass(seconds, true), lead(seconds, true), pad(seconds, true);
  const int roots[4] = {45, 41, 43, 40};  // A F G E
  const int riff[8] = {0, 3, 7, 10, 7, 3, 5, 7};
  Rng rng{23};
  for (int bar = 0; bar < bars; ++bar) {
    const int c = bar % 4;
    const float t0 = bar * 4 * beat;
    for (int b = 0; b < 4; ++b) {
      drums.Note(t0 + b * beat, 0.25f, [](float x) {
        const float hz = 45.0f + 110.0f * std::exp(-x * 30.0f);
        return std::sin(kTau * hz * x) * Env(x, 0.001f, 0.09f);
      });
      if (b % 2 == 1) {
        drums.Note(t0 + b * beat, 0.2f, [&](float x) { return rng.Next() * 0.5f * Env(x, 0.001f, 0.05f); });  // snare
      }
    }
    for (int s = 0; s < 8; ++s) {
      hats.Note(t0 + s * beat * 0.5f + beat * 0.25f, 0.05f, [&](float x) { return rng.Next() * 0.18f * Env(x, 0.0005f, 0.012f); });
      const int n = roots[c] + (s % 4 == 3 ? 12 : 0);
      bass.Note(t0 + s * beat * 0.5f, beat * 0.45f, [n](float x) { return Saw(x, Midi(static_cast<float>(n)), 6) * Env(x, 0.004f, 0.12f) * 0.45f; });
    }
    if (bar % 2 == 1) {
      for (int s = 0; s < 8; ++s) {
        const int n = 69 + riff[s] + (roots[c] - 45);
        lead.Note(t0 + s * beat * 0.5f, beat * 0.5f, [n](float x) {
          return (Saw(x, Midi(static_cast<float>(n)), 5) * 0.6f + std::sin(kTau * Midi(static_cast<float>(n)) * x) * 0.4f) *
                 Env(x, 0.005f, 0.16f) * 0.22f;
        });
      }
    }
    for (int k : {0, 3, 7}) {
      pad.Note(t0, 4 * beat, [&, k](float x) {
        return std::sin(kTau * Midi(static_cast<float>(roots[c] + 24 + k)) * x) * std::min(x / 0.2f, 1.0f) *
               std::exp(-x / 3.0f) * 0.08f;
      });
    }
  }
  return Mix({{&drums, 0.0f}, {&hats, 0.4f}, {&bass, -0.1f}, {&lead, 0.25f}, {&pad, -0.4f}}, 0.65f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: md_soundgen OUTPUT_DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  struct Effect {
    const char* file;
    std::vector<float> (*make)();
  } effects[] = {{"click.wav", Click},     {"popup.wav", Popup},     {"star.wav", Star},
                 {"success.wav", Success}, {"failure.wav", Failure}, {"select.wav", Select}};
  bool ok = true;
  for (const Effect& e : effects) {
    if (!WriteWav(dir / e.file, e.make())) {
      std::fprintf(stderr, "md_soundgen: cannot write %s\n", (dir / e.file).c_str());
      ok = false;
    }
  }
  const Effect loop_effects[] = {{"siren.wav", Siren}, {"tick.wav", Tick}, {"engine.wav", Engine}};
  for (const Effect& e : loop_effects) {
    if (!WriteLoopWav(dir / e.file, e.make())) {
      std::fprintf(stderr, "md_soundgen: cannot write %s\n", (dir / e.file).c_str());
      ok = false;
    }
  }
  const struct {
    const char* file;
    Stereo (*make)();
  } loops[] = {{"menu_music.ogg", MenuMusic}, {"mission_music.ogg", MissionMusic}};
  for (const auto& l : loops) {
    const Stereo s = l.make();
    if (!WriteOgg(dir / l.file, s.l, s.r)) {
      std::fprintf(stderr, "md_soundgen: cannot write %s\n", (dir / l.file).c_str());
      ok = false;
    }
  }
  if (ok) std::printf("md_soundgen: wrote %zu sounds to %s\n", std::size(effects) + std::size(loop_effects) + std::size(loops), dir.c_str());
  return ok ? 0 : 1;
}
