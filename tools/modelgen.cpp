// md_modelgen DIR writes the low-poly vehicle models (glTF with the buffer embedded) into DIR:
// each vehicle's body, its glass and its trim, extruded from side profiles and flat shaded, in
// the frame the vehicle templates use (x right, y up, z forward, metres; y 0 at the wheel
// centres). The shapes are the "shape" of each vehicle's file, content/tables/vehicles/*.json and
// content/tables/traffic/*.json (the content folder is the source tree's unless given).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::json;

struct V3 {
  float x, y, z;
};
V3 Sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
V3 Norm(V3 a) {
  const float l = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
  return l > 0 ? V3{a.x / l, a.y / l, a.z / l} : V3{0, 1, 0};
}

struct MeshData {
  std::vector<V3> pos, nrm;
  std::vector<uint32_t> idx;
  // A flat face of a convex piece whose centre is `inside`: the normal points away from it, and
  // the winding is the renderer's front face (the cross product of the edges points inwards).
  void Face(std::vector<V3> p, V3 inside) {
    V3 c{0, 0, 0};
    for (const V3& v : p) c = {c.x + v.x / p.size(), c.y + v.y / p.size(), c.z + v.z / p.size()};
    const V3 x = Cross(Sub(p[1], p[0]), Sub(p[2], p[0]));
    const V3 out = Sub(c, inside);
    const float d = x.x * out.x + x.y * out.y + x.z * out.z;
    if (d > 0) std::reverse(p.begin(), p.end());
    V3 n = Norm(x);
    if (d < 0) n = {-n.x, -n.y, -n.z};
    const uint32_t base = static_cast<uint32_t>(pos.size());
    for (const V3& v : p) {
      pos.push_back(v);
      nrm.push_back(n);
    }
    for (uint32_t i = 1; i + 1 < p.size(); ++i) {
      idx.push_back(base);
      idx.push_back(base + i);
      idx.push_back(base + i + 1);
    }
  }
};

// Extrudes a side profile ((z, y) points, counter-clockwise seen from +x) over x in
// [x - w/2, x + w/2].
MeshData Extrude(const std::vector<std::pair<float, float>>& profile, float width, float x = 0) {
  MeshData m;
  const float h = width / 2;
  std::vector<V3> right, left;
  for (const auto& [z, y] : profile) {
    right.push_back({x + h, y, z});
    left.push_back({x - h, y, z});
  }
  // Convex pieces only (the profiles below are split where needed), so a fan fills each side.
  V3 inside{x, 0, 0};
  for (const auto& [z, y] : profile) inside = {x, inside.y + y / profile.size(), inside.z + z / profile.size()};
  m.Face(right, inside);
  m.Face(left, inside);
  const size_t n = profile.size();
  for (size_t i = 0; i < n; ++i) {
    const size_t j = (i + 1) % n;
    m.Face({right[j], right[i], left[i], left[j]}, inside);
  }
  return m;
}

void Append(MeshData& into, const MeshData& m) {
  const uint32_t base = static_cast<uint32_t>(into.pos.size());
  into.pos.insert(into.pos.end(), m.pos.begin(), m.pos.end());
  into.nrm.insert(into.nrm.end(), m.nrm.begin(), m.nrm.end());
  for (uint32_t i : m.idx) into.idx.push_back(base + i);
}

std::string Base64(const std::vector<uint8_t>& data) {
  static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < data.size(); i += 3) {
    uint32_t v = static_cast<uint32_t>(data[i]) << 16;
    if (i + 1 < data.size()) v |= static_cast<uint32_t>(data[i + 1]) << 8;
    if (i + 2 < data.size()) v |= data[i + 2];
    out += k[(v >> 18) & 63];
    out += k[(v >> 12) & 63];
    out += i + 1 < data.size() ? k[(v >> 6) & 63] : '=';
    out += i + 2 < data.size() ? k[v & 63] : '=';
  }
  return out;
}

// glTF has +x on the model's left where we have it on the right; the loader mirrors x on the way
// in, so the file is written mirrored (which also turns our winding into the format's).
V3 Mirrored(V3 v) { return {-v.x, v.y, v.z}; }

bool WriteGltf(const std::filesystem::path& path, const MeshData& m) {
  std::vector<uint8_t> buf;
  auto put = [&](const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    buf.insert(buf.end(), b, b + n);
  };
  std::vector<V3> pos, nrm;
  for (const V3& v : m.pos) pos.push_back(Mirrored(v));
  for (const V3& v : m.nrm) nrm.push_back(Mirrored(v));
  for (const V3& v : pos) put(&v, sizeof v);
  const size_t nrm_off = buf.size();
  for (const V3& v : nrm) put(&v, sizeof v);
  const size_t idx_off = buf.size();
  for (uint32_t i : m.idx) put(&i, sizeof i);
  V3 lo = pos[0], hi = pos[0];
  for (const V3& v : pos) {
    lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
    hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
  }
  char head[2048];
  std::snprintf(head, sizeof head,
                "{\"asset\": {\"version\": \"2.0\", \"generator\": \"md_modelgen\"},\n"
                " \"scene\": 0, \"scenes\": [{\"nodes\": [0]}], \"nodes\": [{\"mesh\": 0}],\n"
                " \"meshes\": [{\"primitives\": [{\"attributes\": {\"POSITION\": 0, \"NORMAL\": 1}, \"indices\": 2}]}],\n"
                " \"accessors\": [\n"
                "  {\"bufferView\": 0, \"componentType\": 5126, \"count\": %zu, \"type\": \"VEC3\", "
                "\"min\": [%g, %g, %g], \"max\": [%g, %g, %g]},\n"
                "  {\"bufferView\": 1, \"componentType\": 5126, \"count\": %zu, \"type\": \"VEC3\"},\n"
                "  {\"bufferView\": 2, \"componentType\": 5125, \"count\": %zu, \"type\": \"SCALAR\"}],\n"
                " \"bufferViews\": [\n"
                "  {\"buffer\": 0, \"byteOffset\": 0, \"byteLength\": %zu, \"target\": 34962},\n"
                "  {\"buffer\": 0, \"byteOffset\": %zu, \"byteLength\": %zu, \"target\": 34962},\n"
                "  {\"buffer\": 0, \"byteOffset\": %zu, \"byteLength\": %zu, \"target\": 34963}],\n",
                m.pos.size(), lo.x, lo.y, lo.z, hi.x, hi.y, hi.z, m.nrm.size(), m.idx.size(), nrm_off,
                nrm_off, idx_off - nrm_off, idx_off, buf.size() - idx_off);
  std::ofstream out(path, std::ios::binary);
  out << head << " \"buffers\": [{\"byteLength\": " << buf.size()
      << ", \"uri\": \"data:application/octet-stream;base64," << Base64(buf) << "\"}]}\n";
  return static_cast<bool>(out);
}

using Profile = std::vector<std::pair<float, float>>;

struct Piece {
  Profile profile;  // convex
  float width;
  float x = 0;  // centre across the vehicle
};

struct Part {
  std::string file;
  std::vector<Piece> pieces;
};

Profile Box(float z0, float z1, float y0, float y1) { return {{z0, y0}, {z1, y0}, {z1, y1}, {z0, y1}}; }

float Cross2(std::pair<float, float> a, std::pair<float, float> b, std::pair<float, float> c) {
  return (b.first - a.first) * (c.second - b.second) - (b.second - a.second) * (c.first - b.first);
}

// The sides are filled with a fan from the first point, so every point must be in plain view
// of it: true of any convex profile.
bool FanFills(const Profile& p) {
  if (p.size() < 3) return false;
  int sign = 0;
  for (size_t i = 1; i + 1 < p.size(); ++i) {
    const float c = Cross2(p[0], p[i], p[i + 1]);
    if (std::abs(c) < 1e-7f) continue;
    const int s = c > 0 ? 1 : -1;
    if (sign != 0 && s != sign) return false;
    sign = s;
  }
  return sign != 0;
}

// Keeps the part of a convex profile where a*z + b*y <= c.
Profile Clip(const Profile& p, float a, float b, float c) {
  Profile out;
  for (size_t i = 0; i < p.size(); ++i) {
    const auto& u = p[i];
    const auto& v = p[(i + 1) % p.size()];
    const float du = a * u.first + b * u.second - c;
    const float dv = a * v.first + b * v.second - c;
    if (du <= 0) out.push_back(u);
    if ((du < 0 && dv > 0) || (du > 0 && dv < 0)) {
      const float t = du / (du - dv);
      out.push_back({u.first + (v.first - u.first) * t, u.second + (v.second - u.second) * t});
    }
  }
  return out;
}

// Moves every edge of a convex profile outwards by d (inwards for d < 0).
Profile Offset(const Profile& p, float d) {
  const size_t n = p.size();
  float area = 0;
  for (size_t i = 0; i < n; ++i) {
    area += p[i].first * p[(i + 1) % n].second - p[(i + 1) % n].first * p[i].second;
  }
  const float turn = area > 0 ? 1.0f : -1.0f;
  struct Line {
    float nz, ny, c;  // nz*z + ny*y = c, normal pointing out
  };
  std::vector<Line> lines;
  for (size_t i = 0; i < n; ++i) {
    const float dz = p[(i + 1) % n].first - p[i].first, dy = p[(i + 1) % n].second - p[i].second;
    const float l = std::sqrt(dz * dz + dy * dy);
    if (l < 1e-6f) continue;
    const float nz = turn * dy / l, ny = -turn * dz / l;
    lines.push_back({nz, ny, nz * p[i].first + ny * p[i].second + d});
  }
  Profile out;
  if (d < 0) {
    // Inwards, a short edge may vanish: cut the profile back by every edge's moved line instead.
    out = p;
    for (const Line& l : lines) out = Clip(out, l.nz, l.ny, l.c);
    return out;
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    const Line& a = lines[(i + lines.size() - 1) % lines.size()];
    const Line& b = lines[i];
    const float det = a.nz * b.ny - a.ny * b.nz;
    if (std::abs(det) < 1e-6f) continue;  // straight on: the next corner covers it
    out.push_back({(a.c * b.ny - a.ny * b.c) / det, (a.nz * b.c - a.c * b.nz) / det});
  }
  return out;
}

struct Glazing {
  float y0, y1;                       // the window band
  float z0 = -100, z1 = 100;          // and how far along the cabin it reaches
  float pillar = 0.09f;               // frame left round the side windows and the screens
  float split = 100;                  // where the side windows are parted by a pillar, if at all
  bool sides = true, screens = true;  // side windows; windscreen and rear window
};

// The glass of a cabin: side windows standing just proud of its flanks, and a slab a little
// larger than the cabin's band, narrower by the pillars, that shows as windscreen and rear window.
std::vector<Piece> Windows(const Profile& cabin, float width, const Glazing& g) {
  Profile band = Clip(cabin, 0, -1, -g.y0);
  band = Clip(band, 0, 1, g.y1);
  band = Clip(band, -1, 0, -g.z0);
  band = Clip(band, 1, 0, g.z1);
  std::vector<Piece> out;
  if (g.sides) {
    const Profile side = Offset(band, -g.pillar);
    if (g.split < 99) {
      out.push_back({Clip(side, -1, 0, -(g.split + g.pillar / 2)), width + 0.04f});
      out.push_back({Clip(side, 1, 0, g.split - g.pillar / 2), width + 0.04f});
    } else {
      out.push_back({side, width + 0.04f});
    }
  }
  if (g.screens) out.push_back({Offset(band, 0.015f), width - 2 * g.pillar});
  return out;
}

// Adds a piece and its mirror image across the centre line.
void Both(std::vector<Piece>& into, const Profile& p, float width, float x) {
  into.push_back({p, width, x});
  into.push_back({p, width, -x});
}

float Number(const Json& j, const char* what) {
  if (!j.is_number()) throw std::runtime_error(std::string(what) + ": expected a number, got " + j.dump());
  return j.get<float>();
}

Profile ReadProfile(const Json& j, const Json& named) {
  if (j.is_string()) {
    const auto it = named.find(j.get<std::string>());
    if (it == named.end()) throw std::runtime_error("no profile named " + j.dump());
    return ReadProfile(*it, named);
  }
  if (!j.is_array()) throw std::runtime_error("a profile is a list of [z, y] points");
  Profile p;
  for (const Json& pt : j) {
    if (!pt.is_array() || pt.size() != 2) throw std::runtime_error("a profile point is [z, y], got " + pt.dump());
    p.push_back({Number(pt[0], "z"), Number(pt[1], "y")});
  }
  return p;
}

// One entry of a model's piece list (see content/scenes/README.md, "Vehicle shapes").
void ReadPiece(const Json& j, const Json& named, std::vector<Piece>& into) {
  const float width = Number(j.value("width", Json()), "width");
  if (j.contains("windows")) {
    Glazing g;
    const Json& band = j.at("band");
    g.y0 = Number(band.at(0), "band");
    g.y1 = Number(band.at(1), "band");
    if (j.contains("along")) {
      g.z0 = Number(j["along"].at(0), "along");
      g.z1 = Number(j["along"].at(1), "along");
    }
    if (j.contains("pillar")) g.pillar = Number(j["pillar"], "pillar");
    if (j.contains("split")) g.split = Number(j["split"], "split");
    g.sides = j.value("sides", true);
    g.screens = j.value("screens", true);
    for (Piece& p : Windows(ReadProfile(j["windows"], named), width, g)) into.push_back(p);
    return;
  }
  Profile profile;
  if (j.contains("box")) {
    const Json& b = j["box"];
    if (!b.is_array() || b.size() != 4) throw std::runtime_error("a box is [z0, z1, y0, y1]");
    profile = Box(Number(b[0], "box"), Number(b[1], "box"), Number(b[2], "box"), Number(b[3], "box"));
  } else {
    profile = ReadProfile(j.value("profile", Json()), named);
  }
  const float x = j.contains("x") ? Number(j["x"], "x") : 0.0f;
  if (j.value("mirror", false)) Both(into, profile, width, x);
  else into.push_back({profile, width, x});
}

// The models of every vehicle file under `folder`: its "shape" {"profiles": {name: [[z, y], ...]},
// "models": {file stem: [piece, ...]}}.
std::vector<Part> ReadParts(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  for (const auto& f : std::filesystem::directory_iterator(folder)) {
    if (f.path().extension() == ".json") files.push_back(f.path());
  }
  std::sort(files.begin(), files.end());
  std::vector<Part> parts;
  for (const auto& file : files) {
    try {
      std::ifstream in(file);
      const Json doc = Json::parse(in);
      const Json& shape = doc.at("shape");
      const Json named = shape.value("profiles", Json::object());
      for (const auto& [stem, pieces] : shape.at("models").items()) {
        Part part{stem + ".gltf", {}};
        for (const Json& piece : pieces) ReadPiece(piece, named, part.pieces);
        parts.push_back(std::move(part));
      }
    } catch (const std::exception& e) {
      throw std::runtime_error(file.string() + ": " + e.what());
    }
  }
  return parts;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: md_modelgen DIR [CONTENT_DIR]\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  const std::filesystem::path content = argc == 3 ? argv[2] : MD_CONTENT_DIR;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  std::vector<Part> parts;
  try {
    for (const char* table : {"tables/vehicles", "tables/traffic"}) {
      for (Part& p : ReadParts(content / table)) parts.push_back(std::move(p));
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "md_modelgen: %s\n", e.what());
    return 1;
  }
  for (const Part& p : parts) {
    MeshData all;
    for (const Piece& piece : p.pieces) {
      if (!FanFills(piece.profile)) {
        std::fprintf(stderr, "md_modelgen: %s has a piece its fan cannot fill\n", p.file.c_str());
        return 1;
      }
      Append(all, Extrude(piece.profile, piece.width, piece.x));
    }
    if (!WriteGltf(dir / p.file, all)) {
      std::fprintf(stderr, "md_modelgen: cannot write %s\n", (dir / p.file).string().c_str());
      return 1;
    }
  }
  std::printf("md_modelgen: %zu models in %s\n", parts.size(), dir.string().c_str());
  return 0;
}
