#pragma once
// Triangle meshes: procedural primitives and meshes read from glTF files (.gltf, .glb).

#include "platform/object.h"
#include "platform/render/gpu_handle.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace md {

struct Vertex {
  Vec3 position{0.0f};
  Vec3 normal{0.0f, 1.0f, 0.0f};
  Vec2 uv{0.0f};
};

class Mesh {
 public:
  explicit Mesh(std::string name = "Mesh") : name_(std::move(name)) {}

  // Primitives, centred on the origin, counter-clockwise front faces, uv 0..1 per face.
  static std::shared_ptr<Mesh> Box(Vec3 size = Vec3(1.0f));
  // A plane in XZ facing +Y; uv repeats `uv_repeat` times across it.
  static std::shared_ptr<Mesh> Plane(Vec2 size = Vec2(10.0f), int segments = 1, Vec2 uv_repeat = Vec2(1.0f));
  // Low-poly defaults: what a phone draws by the hundred.
  static std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int rings = 10, int segments = 16);
  // Axis along Y, capped.
  static std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 1.0f, int segments = 16);
  // A unit quad in XY facing -Z (towards a camera looking along +Z).
  static std::shared_ptr<Mesh> Quad();
  // "Cube", "Plane", "Sphere", "Cylinder", "Quad" (one shared instance each per running runtime,
  // a fresh one without); nullptr for other names.
  static std::shared_ptr<Mesh> Primitive(std::string_view name);

  // Every triangle of every mesh in the file's default scene, node transforms applied, as one
  // mesh. nullptr with the reason in `error` for a missing, malformed or empty file.
  static std::shared_ptr<Mesh> LoadGltf(const std::filesystem::path& path, std::string* error);

  const std::string& name() const { return name_; }
  const std::vector<Vertex>& vertices() const { return vertices_; }
  const std::vector<uint32_t>& indices() const { return indices_; }
  // Replaces the geometry; false (and nothing changed) when an index is out of range or the
  // index count is not a multiple of three.
  bool SetGeometry(std::vector<Vertex> vertices, std::vector<uint32_t> indices);

  Vec3 bounds_min() const { return min_; }
  Vec3 bounds_max() const { return max_; }
  Vec3 bounds_center() const { return (min_ + max_) * 0.5f; }
  float bounds_radius() const { return radius_; }
  uint64_t version() const { return version_; }
  GpuSlot& gpu() const { return gpu_; }

  // Level of detail: a coarser stand-in drawn while this mesh covers fewer than `below_pixels`
  // pixels of the screen's height. Sphere and Cylinder come with one.
  void SetLod(std::shared_ptr<Mesh> coarser, float below_pixels) {
    lod_ = std::move(coarser);
    lod_pixels_ = below_pixels;
  }
  // The mesh to draw at a projected size of `pixels`.
  const Mesh* ForPixels(float pixels) const {
    const Mesh* m = this;
    while (m->lod_ && pixels < m->lod_pixels_) m = m->lod_.get();
    return m;
  }

 private:
  std::string name_;
  std::vector<Vertex> vertices_;
  std::vector<uint32_t> indices_;
  Vec3 min_{0.0f}, max_{0.0f};
  float radius_ = 0.0f;
  uint64_t version_ = 0;
  mutable GpuSlot gpu_;
  std::shared_ptr<Mesh> lod_;
  float lod_pixels_ = 0.0f;
};

}  // namespace md
