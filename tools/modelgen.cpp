// md_modelgen DIR writes the low-poly vehicle models (glTF with the buffer embedded) into DIR:
// each vehicle's body and its glass, extruded from a side profile and flat shaded, in the frame
// the vehicle templates use (x right, y up, z forward, metres; y 0 at the wheel centres).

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

// Extrudes a side profile ((z, y) points, counter-clockwise seen from +x) over x in [-w/2, w/2].
MeshData Extrude(const std::vector<std::pair<float, float>>& profile, float width) {
  MeshData m;
  const float h = width / 2;
  std::vector<V3> right, left;
  for (const auto& [z, y] : profile) {
    right.push_back({h, y, z});
    left.push_back({-h, y, z});
  }
  // Convex pieces only (the profiles below are split where needed), so a fan fills each side.
  V3 inside{0, 0, 0};
  for (const auto& [z, y] : profile) inside = {0, inside.y + y / profile.size(), inside.z + z / profile.size()};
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

bool WriteGltf(const std::filesystem::path& path, const MeshData& m) {
  std::vector<uint8_t> buf;
  auto put = [&](const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    buf.insert(buf.end(), b, b + n);
  };
  for (const V3& v : m.pos) put(&v, sizeof v);
  const size_t nrm_off = buf.size();
  for (const V3& v : m.nrm) put(&v, sizeof v);
  const size_t idx_off = buf.size();
  for (uint32_t i : m.idx) put(&i, sizeof i);
  V3 lo = m.pos[0], hi = m.pos[0];
  for (const V3& v : m.pos) {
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

struct Part {
  const char* file;
  std::vector<std::pair<Profile, float>> pieces;  // convex profiles and their widths
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: md_modelgen DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const std::vector<Part> parts = {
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
      {"fire_tender_body.gltf", {{{{-3.2f, 0.25f}, {3.2f, 0.25f}, {3.2f, 1.55f}, {3.0f, 2.2f}, {1.3f, 2.2f},
                                   {1.3f, 2.0f}, {-3.2f, 2.0f}}, 2.2f}}},
      {"fire_tender_glass.gltf", {{{{1.5f, 1.6f}, {3.08f, 1.6f}, {2.93f, 2.1f}, {1.5f, 2.1f}}, 2.24f}}},
      {"fire_tender_ladder.gltf", {{{{-2.8f, 2.05f}, {1.1f, 2.05f}, {1.1f, 2.25f}, {-2.8f, 2.25f}}, 0.7f}}},
      // Traffic: a saloon and a van.
      {"traffic_sedan_body.gltf", {{{{-2.2f, 0.25f}, {2.2f, 0.25f}, {2.2f, 0.75f}, {1.1f, 0.9f}, {-1.95f, 0.9f},
                                     {-2.2f, 0.8f}}, 1.85f},
                                    {{{-1.1f, 0.9f}, {0.95f, 0.9f}, {0.45f, 1.4f}, {-0.9f, 1.4f}}, 1.7f}}},
      {"traffic_van_body.gltf", {{{{-2.6f, 0.25f}, {2.6f, 0.25f}, {2.6f, 1.1f}, {2.1f, 2.1f}, {-2.6f, 2.1f}}, 1.95f}}},
  };
  for (const Part& p : parts) {
    MeshData all;
    for (const auto& [profile, width] : p.pieces) Append(all, Extrude(profile, width));
    if (!WriteGltf(dir / p.file, all)) {
      std::fprintf(stderr, "md_modelgen: cannot write %s\n", (dir / p.file).string().c_str());
      return 1;
    }
  }
  std::printf("md_modelgen: %zu models in %s\n", parts.size(), dir.string().c_str());
  return 0;
}
