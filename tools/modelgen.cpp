// md_modelgen DIR writes the low-poly vehicle models (glTF with the buffer embedded) into DIR:
// each vehicle's body, its glass and its trim, extruded from side profiles and flat shaded, in
// the frame the vehicle templates use (x right, y up, z forward, metres; y 0 at the wheel
// centres).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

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
  const char* file;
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

std::vector<Part> Parts() {
  std::vector<Part> parts = {
      // Jeep: a boxy tub, a sloping bonnet and an upright cabin.
      {"jeep_body.gltf", {{{{-2.1f, 0.2f}, {2.1f, 0.2f}, {2.1f, 0.85f}, {-2.1f, 0.95f}}, 1.9f},
                          {{{-2.05f, 0.95f}, {0.3f, 0.95f}, {0.3f, 1.05f}, {-2.05f, 1.05f}}, 1.86f},
                          {{{-1.9f, 1.45f}, {-1.9f, 1.05f}, {0.35f, 1.05f}, {-0.1f, 1.5f}, {-1.85f, 1.5f}}, 1.8f}}},
      {"jeep_glass.gltf", {{{{-1.6f, 1.12f}, {0.25f, 1.12f}, {-0.12f, 1.44f}, {-1.6f, 1.44f}}, 1.84f}}},
      // Truck: a tall cab in front of a flat bed.
      {"truck_body.gltf", {{{{-3.5f, 0.3f}, {3.5f, 0.3f}, {3.5f, 1.3f}, {-3.5f, 1.3f}}, 2.3f},
                           {{{1.4f, 1.3f}, {3.5f, 1.3f}, {3.5f, 1.65f}, {3.3f, 2.5f}, {1.4f, 2.5f}}, 2.2f},
                           {{{-3.5f, 1.3f}, {-3.3f, 1.3f}, {-3.3f, 1.7f}, {-3.5f, 1.7f}}, 2.3f}}},
      {"truck_glass.gltf", {{{{1.6f, 1.75f}, {3.38f, 1.75f}, {3.22f, 2.38f}, {1.6f, 2.38f}}, 2.24f}}},
      // Fire tender: a long body with the crew cab at the front.
      {"fire_tender_body.gltf", {{Box(-3.2f, 1.3f, 0.25f, 2.0f), 2.2f},
                                 {{{1.3f, 0.25f}, {3.2f, 0.25f}, {3.2f, 1.55f}, {3.0f, 2.2f}, {1.3f, 2.2f}}, 2.2f}}},
      {"fire_tender_glass.gltf", {{{{1.5f, 1.6f}, {3.08f, 1.6f}, {2.93f, 2.1f}, {1.5f, 2.1f}}, 2.24f}}},
      {"fire_tender_ladder.gltf", {{{{-2.8f, 2.05f}, {1.1f, 2.05f}, {1.1f, 2.25f}, {-2.8f, 2.25f}}, 0.7f}}},
      // Traffic: a saloon and a van.
      {"traffic_sedan_body.gltf", {{{{-2.2f, 0.25f}, {2.2f, 0.25f}, {2.2f, 0.75f}, {1.1f, 0.9f}, {-1.95f, 0.9f},
                                     {-2.2f, 0.8f}}, 1.85f},
                                    {{{-1.1f, 0.9f}, {0.95f, 0.9f}, {0.45f, 1.4f}, {-0.9f, 1.4f}}, 1.7f}}},
      {"traffic_van_body.gltf", {{{{-2.6f, 0.25f}, {2.6f, 0.25f}, {2.6f, 1.1f}, {2.1f, 2.1f}, {-2.6f, 2.1f}}, 1.95f}}},
  };

  // Jeep: a bull bar, arches over the wheels and a spare wheel on the tailgate.
  {
    Part trim{"jeep_trim.gltf", {{Box(2.1f, 2.22f, 0.25f, 0.82f), 1.5f},
                                 {Box(-2.3f, -2.1f, 0.35f, 1.05f), 0.72f},
                                 {Box(-1.55f, -0.1f, 1.5f, 1.56f), 1.5f}}};
    Both(trim.pieces, {{0.7f, 0.5f}, {2.0f, 0.5f}, {1.85f, 0.86f}, {0.85f, 0.86f}}, 0.14f, 0.96f);
    Both(trim.pieces, {{-2.0f, 0.5f}, {-0.7f, 0.5f}, {-0.85f, 0.9f}, {-1.85f, 0.9f}}, 0.14f, 0.96f);
    parts.push_back(trim);
  }

  // Fire tender: equipment lockers along both flanks, a white band and a front bumper.
  {
    Part lockers{"fire_tender_lockers.gltf", {{Box(3.15f, 3.35f, 0.25f, 0.62f), 2.24f}}};
    Both(lockers.pieces, Box(-2.95f, -1.55f, 0.55f, 1.85f), 0.04f, 1.11f);
    Both(lockers.pieces, Box(-1.4f, 0.0f, 0.55f, 1.85f), 0.04f, 1.11f);
    Both(lockers.pieces, Box(0.15f, 1.15f, 0.55f, 1.85f), 0.04f, 1.11f);
    Both(lockers.pieces, Box(-3.2f, 3.2f, 0.35f, 0.47f), 0.03f, 1.115f);
    parts.push_back(lockers);
  }

  // Tow truck: the truck with a recovery boom over its bed and a wheel lift at the back.
  {
    Part boom{"tow_boom.gltf", {}};
    Both(boom.pieces, {{-1.3f, 1.3f}, {-1.1f, 1.3f}, {-1.5f, 2.3f}, {-1.7f, 2.3f}}, 0.14f, 0.75f);
    boom.pieces.push_back({Box(-1.75f, -1.45f, 2.2f, 2.38f), 1.64f});
    boom.pieces.push_back({{{-1.7f, 2.18f}, {-1.5f, 2.38f}, {-3.55f, 2.75f}, {-3.7f, 2.55f}}, 0.26f});
    boom.pieces.push_back({Box(-3.64f, -3.6f, 1.6f, 2.62f), 0.04f});
    boom.pieces.push_back({Box(-3.72f, -3.52f, 1.45f, 1.62f), 0.12f});
    boom.pieces.push_back({Box(-3.85f, -3.5f, 0.35f, 0.55f), 1.6f});
    parts.push_back(boom);
  }

  // Hatchback: a short nose and an upright tail.
  {
    const Profile cabin = {{-1.86f, 0.78f}, {1.12f, 0.72f}, {0.3f, 1.4f}, {-1.5f, 1.43f}, {-1.82f, 1.22f}};
    parts.push_back({"hatch_body.gltf", {{{{-1.9f, 0.05f}, {1.9f, 0.05f}, {1.92f, 0.5f}, {1.2f, 0.74f}, {-1.9f, 0.8f}}, 1.72f},
                                         {cabin, 1.6f},
                                         {Box(1.86f, 1.98f, 0.08f, 0.36f), 1.74f},
                                         {Box(-1.98f, -1.86f, 0.08f, 0.36f), 1.74f}}});
    parts.push_back({"hatch_glass.gltf", Windows(cabin, 1.6f, {0.84f, 1.35f, -100, 100, 0.09f, -0.35f})});
  }

  // Buggy: an open tub, the engine behind the seat, a roll cage and a small windscreen.
  {
    Part body{"buggy_body.gltf", {{{{-1.5f, 0.0f}, {1.4f, 0.0f}, {1.72f, 0.36f}, {1.3f, 0.58f}, {-1.55f, 0.62f}}, 1.3f},
                                  {{{-1.65f, 0.55f}, {-0.85f, 0.55f}, {-0.9f, 0.95f}, {-1.6f, 0.95f}}, 1.0f},
                                  {Box(-0.85f, -0.55f, 0.55f, 1.05f), 0.9f}}};
    Both(body.pieces, Box(-0.6f, 0.6f, 0.05f, 0.4f), 0.16f, 0.72f);
    parts.push_back(body);
    Part cage{"buggy_cage.gltf", {}};
    Both(cage.pieces, {{0.82f, 0.55f}, {0.95f, 0.55f}, {0.38f, 1.42f}, {0.25f, 1.42f}}, 0.08f, 0.6f);
    Both(cage.pieces, Box(-0.78f, -0.66f, 0.55f, 1.42f), 0.08f, 0.6f);
    Both(cage.pieces, Box(-0.78f, 0.38f, 1.36f, 1.46f), 0.08f, 0.6f);
    Both(cage.pieces, {{-0.72f, 1.4f}, {-0.6f, 1.4f}, {-1.4f, 0.62f}, {-1.52f, 0.62f}}, 0.07f, 0.45f);
    cage.pieces.push_back({Box(0.22f, 0.36f, 1.36f, 1.46f), 1.28f});
    cage.pieces.push_back({Box(-0.78f, -0.64f, 1.36f, 1.46f), 1.28f});
    cage.pieces.push_back({Box(1.6f, 1.75f, 0.05f, 0.5f), 1.1f});
    parts.push_back(cage);
    parts.push_back({"buggy_glass.gltf", {{{{0.78f, 0.62f}, {0.84f, 0.62f}, {0.36f, 1.3f}, {0.3f, 1.3f}}, 1.1f}}});
  }

  // Desert raider: a rally jeep with flared arches, a roof rack, a bull bar and a snorkel.
  {
    const Profile cabin = {{-1.95f, 0.86f}, {1.0f, 0.8f}, {0.3f, 1.48f}, {-1.75f, 1.5f}, {-1.98f, 1.2f}};
    Part body{"raider_body.gltf", {{{{-2.2f, 0.12f}, {2.2f, 0.12f}, {2.28f, 0.52f}, {1.05f, 0.84f}, {-2.2f, 0.9f}}, 1.96f},
                                   {cabin, 1.8f}}};
    parts.push_back(body);
    Part trim{"raider_trim.gltf", {}};
    Both(trim.pieces, {{0.8f, 0.52f}, {2.1f, 0.52f}, {1.9f, 0.86f}, {1.0f, 0.86f}}, 0.18f, 0.95f);
    Both(trim.pieces, {{-2.1f, 0.52f}, {-0.8f, 0.52f}, {-1.0f, 0.86f}, {-1.9f, 0.86f}}, 0.18f, 0.95f);
    trim.pieces.push_back({Box(-1.55f, 0.05f, 1.49f, 1.57f), 1.6f});
    Both(trim.pieces, Box(-1.55f, 0.05f, 1.49f, 1.66f), 0.06f, 0.78f);
    trim.pieces.push_back({Box(-0.02f, 0.12f, 1.49f, 1.7f), 1.5f});
    trim.pieces.push_back({Box(2.2f, 2.34f, 0.15f, 0.8f), 1.5f});
    trim.pieces.push_back({{{0.85f, 0.8f}, {0.97f, 0.8f}, {0.62f, 1.55f}, {0.5f, 1.55f}}, 0.1f, 0.95f});
    parts.push_back(trim);
    parts.push_back({"raider_glass.gltf", Windows(cabin, 1.8f, {0.92f, 1.42f, -100, 100, 0.1f, -0.55f})});
  }

  // Cargo hauler: a forward cab before a tall box (painted on its own).
  {
    const Profile cab = {{2.05f, 0.25f}, {3.75f, 0.25f}, {3.8f, 1.5f}, {3.55f, 2.7f}, {2.05f, 2.7f}};
    parts.push_back({"hauler_body.gltf", {{Box(-3.7f, 3.7f, 0.15f, 0.55f), 2.0f},
                                          {cab, 2.4f},
                                          {Box(3.7f, 3.9f, 0.2f, 0.6f), 2.3f}}});
    parts.push_back({"hauler_box.gltf", {{Box(-3.8f, 1.9f, 0.55f, 3.3f), 2.5f},
                                         {Box(-3.85f, 1.95f, 3.25f, 3.35f), 2.54f}}});
    parts.push_back({"hauler_glass.gltf", Windows(cab, 2.4f, {1.6f, 2.55f, 2.3f, 100, 0.12f})});
  }

  // Rescue copter: a rounded pod with a tail boom and fin, sponsons, landing skids under them
  // (their bottom on the ground line, y -0.32), and the main rotor as its own model so that it
  // can turn.
  {
    const Profile pod = {{-1.3f, 0.25f}, {0.9f, 0.2f}, {2.2f, 0.4f}, {2.65f, 0.95f}, {2.35f, 1.6f},
                         {1.0f, 2.1f}, {-1.2f, 2.1f}, {-1.6f, 1.4f}, {-1.6f, 0.6f}};
    parts.push_back({"copter_body.gltf", {{pod, 1.9f},
                                          {{{-1.3f, 2.0f}, {0.7f, 2.0f}, {0.5f, 2.35f}, {-1.1f, 2.35f}}, 1.2f},
                                          {Box(-0.15f, 0.15f, 2.3f, 2.52f), 0.3f}}});
    Part trim{"copter_trim.gltf", {{{{-4.4f, 1.45f}, {-1.4f, 1.05f}, {-1.4f, 1.95f}, {-4.4f, 1.75f}}, 0.45f},
                                   {{{-4.75f, 1.45f}, {-4.2f, 1.55f}, {-3.95f, 2.5f}, {-4.45f, 2.65f}}, 0.12f},
                                   {Box(-3.9f, -3.45f, 1.58f, 1.66f), 1.6f},
                                   {Box(-4.5f, -4.4f, 1.7f, 2.6f), 0.04f, 0.1f},
                                   {Box(-4.9f, -4.0f, 2.1f, 2.2f), 0.04f, 0.1f}}};
    Both(trim.pieces, {{-1.4f, 0.28f}, {1.7f, 0.28f}, {1.55f, 0.6f}, {-1.25f, 0.6f}}, 0.3f, 0.98f);
    parts.push_back(trim);
    Part skids{"copter_skids.gltf", {}};
    Both(skids.pieces, {{-1.35f, -0.32f}, {1.55f, -0.32f}, {1.8f, -0.14f}, {-1.35f, -0.22f}}, 0.1f, 0.95f);
    Both(skids.pieces, Box(-0.85f, -0.72f, -0.24f, 0.32f), 0.08f, 0.92f);
    Both(skids.pieces, Box(0.95f, 1.08f, -0.24f, 0.32f), 0.08f, 0.92f);
    parts.push_back(skids);
    parts.push_back({"copter_rotor.gltf", {{Box(-0.3f, 0.3f, 2.5f, 2.68f), 0.6f},
                                           {Box(-0.2f, 0.2f, 2.56f, 2.62f), 8.6f},
                                           {Box(-4.3f, 4.3f, 2.56f, 2.62f), 0.4f}}});
    parts.push_back({"copter_glass.gltf", Windows(pod, 1.9f, {0.75f, 1.85f, 0.6f, 100, 0.1f})});
  }

  // Rock crawler: a short high body on big wheels, an open bed with a roll hoop, rock sliders.
  {
    const Profile cabin = {{-0.75f, 0.98f}, {1.0f, 0.95f}, {0.55f, 1.7f}, {-0.75f, 1.72f}};
    Part body{"crawler_body.gltf", {{{{-1.95f, 0.3f}, {1.95f, 0.3f}, {2.05f, 0.62f}, {1.2f, 0.98f}, {-1.95f, 1.02f}}, 1.6f},
                                    {cabin, 1.55f},
                                    {Box(-1.95f, -1.85f, 0.98f, 1.25f), 1.6f}}};
    Both(body.pieces, Box(-1.95f, -0.75f, 0.98f, 1.25f), 0.1f, 0.75f);
    parts.push_back(body);
    Part trim{"crawler_trim.gltf", {{Box(-1.15f, -1.03f, 1.75f, 1.87f), 1.66f},
                                    {Box(0.25f, 0.4f, 1.7f, 1.82f), 1.4f},
                                    {Box(1.95f, 2.3f, 0.3f, 0.62f), 1.5f}}};
    Both(trim.pieces, Box(-1.15f, -1.03f, 1.0f, 1.85f), 0.1f, 0.78f);
    Both(trim.pieces, {{-1.15f, 1.8f}, {-1.03f, 1.8f}, {-1.8f, 1.25f}, {-1.92f, 1.25f}}, 0.08f, 0.78f);
    Both(trim.pieces, Box(-0.7f, 0.7f, 0.2f, 0.36f), 0.12f, 0.9f);
    Both(trim.pieces, {{0.75f, 0.7f}, {2.15f, 0.7f}, {1.9f, 1.0f}, {1.0f, 1.0f}}, 0.2f, 0.9f);
    Both(trim.pieces, {{-2.15f, 0.7f}, {-0.75f, 0.7f}, {-1.0f, 1.0f}, {-1.9f, 1.0f}}, 0.2f, 0.9f);
    parts.push_back(trim);
    parts.push_back({"crawler_glass.gltf", Windows(cabin, 1.55f, {1.05f, 1.64f, -100, 100, 0.09f})});
  }

  // Titan mech: a walking robot riding a wheeled base, arms forward, a visor in its head.
  {
    const Profile chest = {{-0.75f, 1.95f}, {0.55f, 1.95f}, {0.85f, 2.55f}, {0.65f, 3.2f}, {-0.8f, 3.2f}, {-0.95f, 2.5f}};
    Part body{"mech_body.gltf", {{{{-1.8f, 0.1f}, {1.8f, 0.1f}, {1.95f, 0.45f}, {1.65f, 0.75f}, {-1.7f, 0.75f},
                                   {-1.9f, 0.4f}}, 1.6f},
                                 {chest, 1.8f},
                                 {Box(-1.25f, -0.75f, 2.1f, 3.0f), 1.2f},
                                 {{{-0.38f, 3.15f}, {0.42f, 3.15f}, {0.48f, 3.5f}, {0.3f, 3.72f}, {-0.38f, 3.72f}}, 0.8f}}};
    Both(body.pieces, {{-0.55f, 0.7f}, {0.35f, 0.7f}, {0.25f, 1.75f}, {-0.45f, 1.75f}}, 0.42f, 0.5f);
    Both(body.pieces, Box(-0.25f, 0.25f, 2.0f, 2.8f), 0.36f, 1.18f);
    Both(body.pieces, Box(-0.3f, 1.35f, 1.85f, 2.25f), 0.4f, 1.18f);
    parts.push_back(body);
    Part trim{"mech_trim.gltf", {{Box(-0.65f, 0.45f, 1.6f, 2.0f), 1.4f},
                                 {Box(-0.3f, -0.25f, 3.7f, 4.2f), 0.05f, 0.28f}}};
    Both(trim.pieces, Box(-1.15f, -0.95f, 3.0f, 3.5f), 0.16f, 0.4f);
    Both(trim.pieces, {{-0.55f, 2.75f}, {0.55f, 2.75f}, {0.45f, 3.35f}, {-0.45f, 3.35f}}, 0.55f, 1.15f);
    Both(trim.pieces, Box(1.35f, 1.6f, 1.92f, 2.18f), 0.3f, 1.18f);
    parts.push_back(trim);
    Part glass{"mech_glass.gltf", {{Box(0.38f, 0.52f, 3.38f, 3.55f), 0.66f}}};
    for (Piece& p : Windows(chest, 1.8f, {2.4f, 3.0f, 0.3f, 100, 0.3f, 100, false, true})) glass.pieces.push_back(p);
    parts.push_back(glass);
  }

  // Interceptor: a low wedge with a rear wing, a bonnet scoop and side skirts.
  {
    const Profile cabin = {{-1.75f, 0.66f}, {0.95f, 0.57f}, {-0.1f, 1.1f}, {-1.15f, 1.12f}, {-1.8f, 0.82f}};
    parts.push_back({"interceptor_body.gltf", {{{{-2.35f, 0.0f}, {2.3f, 0.0f}, {2.42f, 0.28f}, {1.0f, 0.6f},
                                                {-2.3f, 0.7f}, {-2.4f, 0.38f}}, 1.95f},
                                               {cabin, 1.62f}}});
    Part trim{"interceptor_trim.gltf", {{Box(-2.42f, -1.98f, 0.98f, 1.05f), 1.85f},
                                        {Box(0.55f, 1.15f, 0.5f, 0.7f), 0.55f},
                                        {Box(2.2f, 2.5f, -0.02f, 0.05f), 1.9f}}};
    Both(trim.pieces, Box(-2.25f, -2.1f, 0.62f, 1.0f), 0.08f, 0.6f);
    Both(trim.pieces, Box(-1.5f, 1.0f, 0.0f, 0.14f), 0.06f, 0.98f);
    parts.push_back(trim);
    parts.push_back({"interceptor_glass.gltf", Windows(cabin, 1.62f, {0.7f, 1.06f, -100, 100, 0.08f})});
  }

  // Apex robot: a sports car's lower half with a robot's chest, shoulders and head rising out of it.
  {
    const Profile torso = {{-0.75f, 1.2f}, {0.5f, 1.2f}, {0.78f, 1.7f}, {0.68f, 2.4f}, {-0.78f, 2.4f}, {-0.9f, 1.75f}};
    Part body{"robot_body.gltf", {{{{-2.2f, 0.05f}, {2.15f, 0.05f}, {2.25f, 0.38f}, {1.35f, 0.64f}, {-2.2f, 0.72f}}, 1.9f},
                                  {torso, 1.7f},
                                  {{{-0.3f, 2.38f}, {0.35f, 2.38f}, {0.38f, 2.78f}, {0.22f, 2.92f}, {-0.3f, 2.92f}}, 0.6f}}};
    Both(body.pieces, Box(-0.2f, 0.2f, 1.2f, 2.0f), 0.3f, 1.12f);
    parts.push_back(body);
    Part trim{"robot_trim.gltf", {{Box(-0.75f, 0.45f, 0.62f, 1.25f), 1.1f}}};
    Both(trim.pieces, {{-0.5f, 1.95f}, {0.5f, 1.95f}, {0.42f, 2.55f}, {-0.42f, 2.55f}}, 0.5f, 1.08f);
    Both(trim.pieces, Box(-0.25f, 0.3f, 0.85f, 1.22f), 0.38f, 1.12f);
    Both(trim.pieces, Box(0.0f, 0.15f, 2.85f, 3.15f), 0.06f, 0.2f);
    parts.push_back(trim);
    Part glass{"robot_glass.gltf", {{Box(0.32f, 0.42f, 2.62f, 2.74f), 0.5f}}};
    for (Piece& p : Windows(torso, 1.7f, {1.78f, 2.3f, 0.2f, 100, 0.3f, 100, false, true})) glass.pieces.push_back(p);
    parts.push_back(glass);
  }
  return parts;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: md_modelgen DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const std::vector<Part> parts = Parts();
  for (const Part& p : parts) {
    MeshData all;
    for (const Piece& piece : p.pieces) {
      if (!FanFills(piece.profile)) {
        std::fprintf(stderr, "md_modelgen: %s has a piece its fan cannot fill\n", p.file);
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
