/*
 * Builds triangle meshes, either from code (box, plane, sphere, cylinder, quad) or from a glTF
 * file, and gives them their bounds. The shapes collect vertices and indices in a Builder, while
 * the glTF reader walks the node tree and flattens it into one vertex list and one index list.
 * Both paths end in SetGeometry, which checks the indices and measures the result. They share the
 * winding rule noted below, so a shape added here must keep to it. Primitive hands out the
 * built-in shapes by name and keeps them for the running runtime.
 */
#include "platform/render/mesh.h"

#include "platform/runtime.h"

#include <tiny_gltf.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>

// Handedness. Objects look along +Z with +X to their right and +Y up, so the world is
// left-handed. Front faces are counter-clockwise on screen, which in this world means a triangle
// (a, b, c) of a face with outward normal n has cross(b - a, c - a) pointing along -n.

namespace md {
namespace {

constexpr float kPi = 3.14159265358979f;

// Gathers the geometry of one shape. Make moves both lists into the mesh, so a Builder serves for
// a single mesh.
struct Builder {
  std::vector<Vertex> v;
  std::vector<uint32_t> i;

  // A flat rectangle: centre c, outward normal n, half extents along u = cross(n, up) and up.
  void Face(Vec3 c, Vec3 n, Vec3 up, Vec2 half, Vec2 uv_repeat = Vec2(1.0f)) {
    // `n` and `up` must be perpendicular unit vectors, or `u` is not of unit length and the
    // rectangle comes out the wrong size. For n = +Z and up = +Y, u is -X, which is the viewer's
    // right when looking at that face from outside.
    Vec3 u = glm::cross(n, up);
    auto base = static_cast<uint32_t>(v.size());
    const Vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    // Corners run bottom left, bottom right, top right, top left as seen from the front. V grows
    // downwards, so the first corner gets uv (0, 1) and the third (1, 0) when uv_repeat is 1.
    for (const Vec2& k : corners) {
      v.push_back({c + u * (k.x * half.x) + up * (k.y * half.y), n,
                   Vec2((k.x + 1) * 0.5f * uv_repeat.x, (1 - (k.y + 1) * 0.5f) * uv_repeat.y)});
    }
    i.insert(i.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  // A triangle of a curved surface: put in front-face order using the vertex normals.
  void Tri(uint32_t a, uint32_t b, uint32_t c) {
    Vec3 n = v[a].normal + v[b].normal + v[c].normal;
    Vec3 x = glm::cross(v[b].position - v[a].position, v[c].position - v[a].position);
    // A cross product along the summed normals is the back-facing order here, and swapping two
    // corners reverses it. Callers may thus pass the corners in either order, but the vertex
    // normals must already be set.
    if (glm::dot(x, n) > 0) std::swap(b, c);
    i.insert(i.end(), {a, b, c});
  }
  std::shared_ptr<Mesh> Make(std::string name) {
    auto m = std::make_shared<Mesh>(std::move(name));
    m->SetGeometry(std::move(v), std::move(i));
    return m;
  }
};

}  // namespace

// All checks come before the first assignment, so a rejected call leaves the old geometry, bounds
// and version as they were.
bool Mesh::SetGeometry(std::vector<Vertex> vertices, std::vector<uint32_t> indices) {
  if (indices.size() % 3 != 0) return false;
  for (uint32_t index : indices) {
    if (index >= vertices.size()) return false;
  }
  vertices_ = std::move(vertices);
  indices_ = std::move(indices);
  // Starting from the inverted extremes lets the first vertex set both corners of the box.
  min_ = Vec3(std::numeric_limits<float>::max());
  max_ = Vec3(std::numeric_limits<float>::lowest());
  for (const Vertex& vx : vertices_) {
    min_ = glm::min(min_, vx.position);
    max_ = glm::max(max_, vx.position);
  }
  // Without vertices the inverted extremes would remain, so the box collapses to the origin.
  if (vertices_.empty()) min_ = max_ = Vec3(0.0f);
  // The radius is the distance from the centre of the box to the farthest vertex: a unit cube
  // gives about 0.866, half its diagonal.
  radius_ = 0.0f;
  const Vec3 c = bounds_center();
  for (const Vertex& vx : vertices_) radius_ = std::max(radius_, glm::length(vx.position - c));
  ++version_;
  return true;
}

// Each face has four vertices of its own, 24 in all, because a corner shared by three faces could
// hold only one normal and the edges would shade as if rounded.
std::shared_ptr<Mesh> Mesh::Box(Vec3 size) {
  Builder b;
  const Vec3 h = size * 0.5f;
  b.Face({0, 0, h.z}, {0, 0, 1}, {0, 1, 0}, {h.x, h.y});
  b.Face({0, 0, -h.z}, {0, 0, -1}, {0, 1, 0}, {h.x, h.y});
  // For the faces along X the in-plane axis `u` runs along Z, so the first half extent is h.z
  // rather than h.x.
  b.Face({h.x, 0, 0}, {1, 0, 0}, {0, 1, 0}, {h.z, h.y});
  b.Face({-h.x, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {h.z, h.y});
  b.Face({0, h.y, 0}, {0, 1, 0}, {0, 0, 1}, {h.x, h.z});
  b.Face({0, -h.y, 0}, {0, -1, 0}, {0, 0, -1}, {h.x, h.z});
  return b.Make("Cube");
}

// Lays a grid of segments x segments separate quads in the XZ plane, facing up. A 10x10 plane with
// 2 segments has cells of 5, and the first is centred at (-2.5, 0, -2.5).
std::shared_ptr<Mesh> Mesh::Plane(Vec2 size, int segments, Vec2 uv_repeat) {
  segments = std::max(1, segments);
  Builder b;
  const Vec2 cell = size / static_cast<float>(segments);
  for (int z = 0; z < segments; ++z) {
    for (int x = 0; x < segments; ++x) {
      Vec3 c(-size.x * 0.5f + cell.x * (x + 0.5f), 0, -size.y * 0.5f + cell.y * (z + 0.5f));
      auto base = static_cast<uint32_t>(b.v.size());
      b.Face(c, {0, 1, 0}, {0, 0, 1}, cell * 0.5f);
      // uv across the whole plane rather than per cell
      for (uint32_t k = base; k < base + 4; ++k) {
        // The position gives the uv: u runs from 0 at the -X edge to uv_repeat.x at +X, and v from
        // 0 at the +Z edge to uv_repeat.y at -Z. Cells that meet at a point get the same uv there,
        // so the texture runs on without a seam.
        Vec3 p = b.v[k].position;
        b.v[k].uv = Vec2((p.x / size.x + 0.5f) * uv_repeat.x, (0.5f - p.z / size.y) * uv_repeat.y);
      }
    }
  }
  return b.Make("Plane");
}

// Rings run from the +Y pole to the -Y pole. Fewer than 2 rings or 3 segments would enclose no
// volume, so the counts are raised to that.
std::shared_ptr<Mesh> Mesh::Sphere(float radius, int rings, int segments) {
  rings = std::max(2, rings);
  segments = std::max(3, segments);
  Builder b;
  for (int r = 0; r <= rings; ++r) {
    const float phi = kPi * static_cast<float>(r) / rings;
    // The loop includes `segments`, so the first column is repeated at the end with u = 1. Without
    // the copy the last strip would run the texture backwards from nearly 1 to 0.
    for (int s = 0; s <= segments; ++s) {
      const float theta = 2 * kPi * static_cast<float>(s) / segments;
      Vec3 n(std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta));
      b.v.push_back({n * radius, n, Vec2(static_cast<float>(s) / segments, static_cast<float>(r) / rings)});
    }
  }
  const auto row = static_cast<uint32_t>(segments + 1);
  for (uint32_t r = 0; r < static_cast<uint32_t>(rings); ++r) {
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
      // `a` is a vertex in the upper row and `c` the one straight below it, one row further on in
      // the list.
      const uint32_t a = r * row + s, c = a + row;
      // At the poles a whole row shares one point, so one of the two triangles in each cell has no
      // area and is left out.
      if (r != 0) b.Tri(a, a + 1, c);
      if (r + 1 != static_cast<uint32_t>(rings)) b.Tri(a + 1, c + 1, c);
    }
  }
  auto sphere = b.Make("Sphere");
  // The coarser mesh comes from the same function and may get a coarser one in turn: 16x24 links
  // to 8x12, which links to 4x8. The recursion ends because the segments shrink at every step
  // until they reach 8.
  if (rings > 6 && segments > 8) sphere->SetLod(Sphere(radius, std::max(4, rings / 2), std::max(8, segments / 2)), 48.0f);
  return sphere;
}

std::shared_ptr<Mesh> Mesh::Cylinder(float radius, float height, int segments) {
  segments = std::max(3, segments);
  Builder b;
  const float h = height * 0.5f;
  // Vertices come in pairs, bottom then top, so column s starts at index 2s. As on the sphere, the
  // first column is repeated for the texture seam.
  for (int s = 0; s <= segments; ++s) {
    const float theta = 2 * kPi * static_cast<float>(s) / segments;
    Vec3 n(std::cos(theta), 0, std::sin(theta));
    const float u = static_cast<float>(s) / segments;
    b.v.push_back({n * radius + Vec3(0, -h, 0), n, Vec2(u, 1)});
    b.v.push_back({n * radius + Vec3(0, h, 0), n, Vec2(u, 0)});
  }
  for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
    const uint32_t a = s * 2;
    b.Tri(a, a + 1, a + 2);
    b.Tri(a + 1, a + 3, a + 2);
  }
  // The caps need their own rim vertices, since their normals point straight down or up while
  // those of the side point outwards. With 8 segments that makes 18 side vertices and 10 for each
  // cap.
  for (float side : {-1.0f, 1.0f}) {
    const Vec3 n(0, side, 0);
    const auto centre = static_cast<uint32_t>(b.v.size());
    b.v.push_back({Vec3(0, side * h, 0), n, Vec2(0.5f)});
    for (int s = 0; s <= segments; ++s) {
      const float theta = 2 * kPi * static_cast<float>(s) / segments;
      Vec3 d(std::cos(theta), 0, std::sin(theta));
      b.v.push_back({d * radius + Vec3(0, side * h, 0), n, Vec2(0.5f + d.x * 0.5f, 0.5f + d.z * 0.5f)});
    }
    // The rim starts right after the centre vertex. Its repeated last point lets the final
    // triangle use centre + 2 + s without wrapping round.
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) b.Tri(centre, centre + 1 + s, centre + 2 + s);
  }
  auto cylinder = b.Make("Cylinder");
  if (segments > 8) cylinder->SetLod(Cylinder(radius, height, std::max(8, segments / 2)), 48.0f);
  return cylinder;
}

// A 1x1 square in the XY plane whose front looks along -Z, towards a viewer who looks along +Z.
std::shared_ptr<Mesh> Mesh::Quad() {
  Builder b;
  b.Face({0, 0, 0}, {0, 0, -1}, {0, 1, 0}, {0.5f, 0.5f});
  return b.Make("Quad");
}

namespace {
// std::less<> allows lookups with a string_view without building a string first.
struct PrimitiveMeshes {
  std::map<std::string, std::shared_ptr<Mesh>, std::less<>> meshes;
};
}  // namespace

std::shared_ptr<Mesh> Mesh::Primitive(std::string_view name) {
  static const std::map<std::string, std::function<std::shared_ptr<Mesh>()>, std::less<>> kMakers = {
      {"Cube", [] { return Box(); }},         {"Plane", [] { return Plane(); }},
      {"Sphere", [] { return Sphere(); }},    {"Cylinder", [] { return Cylinder(); }},
      {"Quad", [] { return Quad(); }}};
  // An unknown name gives nullptr, and names are case-sensitive.
  auto maker = kMakers.find(name);
  if (maker == kMakers.end()) return nullptr;
  // Made once per runtime, so every cube of a game shares one mesh (and its GPU buffers) and
  // the next game starts without them.
  PrimitiveMeshes* made = Runtime::CurrentModuleState<PrimitiveMeshes>();
  // Without a running runtime there is nowhere to keep the mesh, so each such call builds a new
  // one.
  if (!made) return maker->second();
  auto it = made->meshes.find(name);
  if (it != made->meshes.end()) return it->second;
  return made->meshes[std::string(name)] = maker->second();
}

// --- glTF ---------------------------------------------------------------------------------------

namespace {

// Images are not needed for geometry; skipping them keeps a bad texture from failing the mesh.
bool SkipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int,
               const unsigned char*, int, void*) {
  return true;
}

// Whether `count` elements of `elem` bytes, `stride` apart from `offset_a + offset_b`, end at
// or before `limit`. Every figure comes from the file, so nothing here may overflow.
bool ElementsFit(size_t offset_a, size_t offset_b, size_t count, size_t stride, size_t elem,
                 size_t limit) {
  if (count == 0) return true;
  // Subtracting from the limit instead of adding the offsets avoids a sum that wraps round to a
  // small number.
  if (offset_a > limit || offset_b > limit - offset_a) return false;
  const size_t start = offset_a + offset_b;
  if (elem > limit - start) return false;
  // A single element never uses the stride, so a stride of zero matters only from two elements on.
  if (count == 1) return true;
  if (stride == 0) return false;
  // Divides instead of multiplying, again to avoid overflow. With start 4, elem 12, stride 16 and
  // limit 100, 84 / 16 gives 5 steps, so 6 elements fit: the sixth ends at 96, a seventh would end
  // at 112.
  return count - 1 <= (limit - start - elem) / stride;
}

// Reads `count` elements of `components` floats (or normalised integers) from an accessor,
// checking every byte range against its buffer.
bool ReadFloats(const tinygltf::Model& model, int accessor_index, int components,
                std::vector<float>& out, std::string* error) {
  // `error` is written without a null test, so the caller must pass a string. `components` has to
  // be 2 or 3.
  if (accessor_index < 0 || accessor_index >= static_cast<int>(model.accessors.size())) {
    *error = "accessor " + std::to_string(accessor_index) + " does not exist";
    return false;
  }
  const auto& acc = model.accessors[accessor_index];
  if (acc.bufferView < 0 || acc.bufferView >= static_cast<int>(model.bufferViews.size())) {
    *error = "accessor " + std::to_string(accessor_index) + " has no buffer view";
    return false;
  }
  const int want_type = components == 2 ? TINYGLTF_TYPE_VEC2 : TINYGLTF_TYPE_VEC3;
  if (acc.type != want_type || acc.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT) {
    *error = "accessor " + std::to_string(accessor_index) + " is not float vec" + std::to_string(components);
    return false;
  }
  const auto& view = model.bufferViews[acc.bufferView];
  if (view.buffer < 0 || view.buffer >= static_cast<int>(model.buffers.size())) {
    *error = "buffer view without buffer";
    return false;
  }
  const auto& data = model.buffers[view.buffer].data;
  const size_t elem = sizeof(float) * components;
  // A stride of 0 means the elements are packed tightly. A larger one skips over other attributes
  // interleaved in the same view.
  const size_t stride = view.byteStride ? view.byteStride : elem;
  // The file's figures are unchecked at this point. The sum is used for reading only after
  // ElementsFit has accepted the same offsets, or not at all when the count is 0.
  const size_t start = view.byteOffset + acc.byteOffset;
  // A view that sticks out of its buffer gets the end 0, which makes ElementsFit refuse every
  // non-empty read. In a 100-byte buffer a view at 40 may be 60 bytes long, but not 61.
  const size_t view_end =
      view.byteLength > data.size() || view.byteOffset > data.size() - view.byteLength
          ? 0
          : view.byteOffset + view.byteLength;
  if (stride < elem || !ElementsFit(view.byteOffset, acc.byteOffset, acc.count, stride, elem, view_end)) {
    *error = "accessor " + std::to_string(accessor_index) + " reads past its buffer";
    return false;
  }
  out.resize(acc.count * components);
  // memcpy because the file does not guarantee that the bytes are aligned for float.
  for (size_t k = 0; k < acc.count; ++k) std::memcpy(&out[k * components], &data[start + k * stride], elem);
  return true;
}

bool ReadIndices(const tinygltf::Model& model, int accessor_index, std::vector<uint32_t>& out,
                 std::string* error) {
  if (accessor_index < 0 || accessor_index >= static_cast<int>(model.accessors.size())) {
    *error = "index accessor does not exist";
    return false;
  }
  const auto& acc = model.accessors[accessor_index];
  if (acc.bufferView < 0 || acc.bufferView >= static_cast<int>(model.bufferViews.size()) ||
      acc.type != TINYGLTF_TYPE_SCALAR) {
    *error = "index accessor is not a scalar buffer";
    return false;
  }
  // The component type sets the width of an index in bytes. Signed and float types are refused.
  size_t size = 0;
  switch (acc.componentType) {
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: size = 1; break;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: size = 2; break;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: size = 4; break;
    default: *error = "indices must be unsigned integers"; return false;
  }
  const auto& view = model.bufferViews[acc.bufferView];
  if (view.buffer < 0 || view.buffer >= static_cast<int>(model.buffers.size())) {
    *error = "buffer view without buffer";
    return false;
  }
  const auto& data = model.buffers[view.buffer].data;
  const size_t stride = view.byteStride ? view.byteStride : size;
  const size_t start = view.byteOffset + acc.byteOffset;
  if (stride < size ||
      !ElementsFit(view.byteOffset, acc.byteOffset, acc.count, stride, size, data.size())) {
    *error = "indices read past their buffer";
    return false;
  }
  out.resize(acc.count);
  for (size_t k = 0; k < acc.count; ++k) {
    // Copies 1, 2 or 4 bytes and widens them to 32 bits, with memcpy again for unaligned data.
    const uint8_t* p = &data[start + k * stride];
    uint32_t v = 0;
    if (size == 1) v = *p;
    else if (size == 2) { uint16_t s; std::memcpy(&s, p, 2); v = s; }
    else std::memcpy(&v, p, 4);
    out[k] = v;
  }
  return true;
}

glm::mat4 NodeMatrix(const tinygltf::Node& node) {
  // A full matrix wins over separate parts. glTF and glm both store columns first, so the 16
  // numbers copy straight across.
  if (node.matrix.size() == 16) {
    glm::mat4 m;
    for (int k = 0; k < 16; ++k) glm::value_ptr(m)[k] = static_cast<float>(node.matrix[k]);
    return m;
  }
  // Builds translation * rotation * scale, so a point is scaled first and moved last: x = 1 with
  // scale 2 and translation 5 lands at 7. A missing part counts as identity. glTF stores a
  // quaternion as x, y, z, w, while the constructor takes w first.
  glm::mat4 m(1.0f);
  if (node.translation.size() == 3)
    m = glm::translate(m, Vec3(node.translation[0], node.translation[1], node.translation[2]));
  if (node.rotation.size() == 4)
    m *= glm::mat4_cast(Quat(static_cast<float>(node.rotation[3]), static_cast<float>(node.rotation[0]),
                             static_cast<float>(node.rotation[1]), static_cast<float>(node.rotation[2])));
  if (node.scale.size() == 3) m = glm::scale(m, Vec3(node.scale[0], node.scale[1], node.scale[2]));
  return m;
}

}  // namespace

// Merges all triangle primitives reached from the roots into one mesh, with the node transforms
// baked into the vertices. One bad primitive fails the whole load, and materials are not read.
std::shared_ptr<Mesh> Mesh::LoadGltf(const std::filesystem::path& path, std::string* error) {
  std::string why;
  auto fail = [&](const std::string& message) -> std::shared_ptr<Mesh> {
    if (error) *error = path.string() + ": " + message;
    return nullptr;
  };
  tinygltf::TinyGLTF loader;
  // Must be set before loading, since the loader calls it while parsing.
  loader.SetImageLoader(&SkipImage, nullptr);
  tinygltf::Model model;
  std::string err, warn;
  const bool binary = path.extension() == ".glb";
  const bool ok = binary ? loader.LoadBinaryFromFile(&model, &err, &warn, path.string())
                         : loader.LoadASCIIFromFile(&model, &err, &warn, path.string());
  if (!ok) return fail(err.empty() ? "not a readable glTF file" : err);

  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;
  // glTF assets face +Z with +X to their left: mirroring X brings them into our left-handed
  // world and keeps their winding front-facing (see the note at the top).
  const glm::mat4 mirror = glm::scale(glm::mat4(1.0f), Vec3(-1, 1, 1));

  // A std::function, because a lambda held by `auto` could not call itself. The depth limit of 64
  // stops a file whose nodes refer back to each other in a circle.
  std::function<bool(int, const glm::mat4&, int)> visit = [&](int node_index, const glm::mat4& parent, int depth) {
    if (node_index < 0 || node_index >= static_cast<int>(model.nodes.size()) || depth > 64) {
      why = "bad node reference";
      return false;
    }
    const auto& node = model.nodes[node_index];
    const glm::mat4 world = parent * NodeMatrix(node);
    if (node.mesh >= 0) {
      if (node.mesh >= static_cast<int>(model.meshes.size())) {
        why = "node refers to a missing mesh";
        return false;
      }
      // The mirror goes in front of the complete world matrix and is not handed on to the
      // children, so each vertex is mirrored exactly once.
      const glm::mat4 m = mirror * world;
      // Normals need the inverse transpose: under uneven scaling the plain matrix would tilt them
      // off their surface.
      const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
      for (const auto& prim : model.meshes[node.mesh].primitives) {
        // Mode -1 means that none was given and counts as triangles. Points, lines, strips and
        // fans are skipped without an error.
        if (prim.mode != -1 && prim.mode != TINYGLTF_MODE_TRIANGLES) continue;
        auto pos = prim.attributes.find("POSITION");
        if (pos == prim.attributes.end()) continue;
        std::vector<float> p, n, t;
        if (!ReadFloats(model, pos->second, 3, p, &why)) return false;
        const size_t count = p.size() / 3;
        if (auto it = prim.attributes.find("NORMAL"); it != prim.attributes.end()) {
          if (!ReadFloats(model, it->second, 3, n, &why)) return false;
          // Normals that do not match the positions in number are dropped and rebuilt below.
          // Mismatched texture coordinates are dropped too, which leaves the uv at its default.
          if (n.size() != p.size()) n.clear();
        }
        if (auto it = prim.attributes.find("TEXCOORD_0"); it != prim.attributes.end()) {
          if (!ReadFloats(model, it->second, 2, t, &why)) return false;
          if (t.size() / 2 != count) t.clear();
        }
        std::vector<uint32_t> local;
        if (prim.indices >= 0) {
          if (!ReadIndices(model, prim.indices, local, &why)) return false;
        } else {
          // A primitive without indices uses its vertices in order, three to a triangle.
          local.resize(count);
          for (size_t k = 0; k < count; ++k) local[k] = static_cast<uint32_t>(k);
        }
        // Indices in the file count from the start of their primitive, so they are shifted by the
        // number of vertices already collected.
        const auto base = static_cast<uint32_t>(vertices.size());
        for (size_t k = 0; k < count; ++k) {
          Vertex vx;
          vx.position = Vec3(m * glm::vec4(p[k * 3], p[k * 3 + 1], p[k * 3 + 2], 1.0f));
          if (!n.empty()) vx.normal = glm::normalize(nm * Vec3(n[k * 3], n[k * 3 + 1], n[k * 3 + 2]));
          if (!t.empty()) vx.uv = Vec2(t[k * 2], t[k * 2 + 1]);
          vertices.push_back(vx);
        }
        // Only whole triangles are taken: with 8 indices the last 2 are ignored.
        for (size_t k = 0; k + 2 < local.size(); k += 3) {
          // Tested against this primitive's own count before `base` is added. Testing against the
          // merged list would let an index reach another primitive's vertices.
          if (local[k] >= count || local[k + 1] >= count || local[k + 2] >= count) {
            why = "index out of range";
            return false;
          }
          indices.insert(indices.end(), {base + local[k], base + local[k + 1], base + local[k + 2]});
        }
        if (n.empty()) {
          // No normals in the file: smooth ones from the faces.
          for (uint32_t k = base; k < vertices.size(); ++k) vertices[k].normal = Vec3(0.0f);
          // Steps back over just the triangles this primitive added, with the same rounding as
          // above: 8 local indices mean the last 6 entries.
          for (size_t k = indices.size() - (local.size() / 3) * 3; k < indices.size(); k += 3) {
            Vertex& a = vertices[indices[k]];
            Vertex& b = vertices[indices[k + 1]];
            Vertex& c = vertices[indices[k + 2]];
            // The minus sign turns the cross product outwards, as front faces have it pointing
            // inwards here. Its length is twice the area of the triangle and is kept, so large
            // faces weigh more in the average.
            const Vec3 face = -glm::cross(b.position - a.position, c.position - a.position);
            a.normal += face;
            b.normal += face;
            c.normal += face;
          }
          for (uint32_t k = base; k < vertices.size(); ++k) {
            // The length is zero for a vertex that no triangle uses or whose faces cancel out. It
            // gets an upward normal instead of a division by zero.
            const float len = glm::length(vertices[k].normal);
            vertices[k].normal = len > 0 ? vertices[k].normal / len : Vec3(0, 1, 0);
          }
        }
      }
    }
    for (int child : node.children) {
      if (!visit(child, world, depth + 1)) return false;
    }
    return true;
  };

  std::vector<int> roots;
  if (!model.scenes.empty()) {
    // A default scene that is absent or out of range falls back to the first one.
    const int scene = model.defaultScene >= 0 && model.defaultScene < static_cast<int>(model.scenes.size())
                          ? model.defaultScene : 0;
    roots = model.scenes[scene].nodes;
  } else {
    for (int k = 0; k < static_cast<int>(model.nodes.size()); ++k) roots.push_back(k);
  }
  for (int root : roots) {
    if (!visit(root, glm::mat4(1.0f), 0)) return fail(why);
  }
  // Skipped primitives raise no error of their own, so a file with only lines or points is caught
  // here.
  if (indices.empty()) return fail("no triangles in the file");
  auto mesh = std::make_shared<Mesh>(path.stem().string());
  // Triangles were added whole and with tested indices, which are the two things SetGeometry
  // checks.
  mesh->SetGeometry(std::move(vertices), std::move(indices));
  return mesh;
}

}  // namespace md
