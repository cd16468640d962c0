// Meshes: primitives face outwards, and glTF files load (or fail with a reason).

#include "platform/render/assets.h"
#include "platform/render/mesh.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace md {
namespace {

// Every triangle of a closed primitive winds as the renderer's front faces do: in this
// left-handed world, cross(b - a, c - a) points into the surface.
TEST(Mesh, PrimitivesAreClosedAndFaceOutwards) {
  for (const char* name : {"Cube", "Sphere", "Cylinder"}) {
    auto m = Mesh::Primitive(name);
    ASSERT_TRUE(m) << name;
    ASSERT_EQ(m->indices().size() % 3, 0u);
    const auto& v = m->vertices();
    const auto& i = m->indices();
    int outward = 0;
    for (size_t k = 0; k < i.size(); k += 3) {
      const Vec3 a = v[i[k]].position, b = v[i[k + 1]].position, c = v[i[k + 2]].position;
      const Vec3 centroid = (a + b + c) / 3.0f;
      const Vec3 winding = glm::cross(b - a, c - a);
      if (glm::dot(winding, centroid) < 0) ++outward;
    }
    EXPECT_EQ(outward, static_cast<int>(i.size() / 3)) << name;
    EXPECT_NEAR(m->bounds_radius(), name == std::string("Cube") ? std::sqrt(0.75f) : 0.5f, 0.25f) << name;
  }
  EXPECT_FALSE(Mesh::Primitive("Teapot"));
  // Round primitives carry a coarser stand-in for when they are small on screen.
  const auto sphere = Mesh::Primitive("Sphere");
  EXPECT_EQ(sphere->ForPixels(500.0f), sphere.get());
  const Mesh* far = sphere->ForPixels(10.0f);
  ASSERT_NE(far, sphere.get());
  EXPECT_LT(far->indices().size(), sphere->indices().size() / 2);
  const auto cube = Mesh::Primitive("Cube");
  EXPECT_EQ(cube->ForPixels(1.0f), cube.get());
  Mesh bad;
  EXPECT_FALSE(bad.SetGeometry({Vertex{}}, {0, 0, 1})) << "an index past the vertices is refused";
}

constexpr const char* kTriangle = R"({
  "asset": {"version": "2.0"},
  "scene": 0, "scenes": [{"nodes": [0]}],
  "nodes": [{"mesh": 0, "translation": [0, 2, 0]}],
  "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1}]}],
  "buffers": [{"byteLength": 44, "uri": "data:application/octet-stream;base64,AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAAAAABAAIAAAA="}],
  "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": 6}],
  "accessors": [
    {"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0, 0, 0], "max": [1, 1, 0]},
    {"bufferView": 1, "componentType": 5123, "count": %COUNT%, "type": "SCALAR"}
  ]
})";

std::string Triangle(const std::string& index_count) {
  std::string s = kTriangle;
  s.replace(s.find("%COUNT%"), 7, index_count);
  return s;
}
std::string Triangle(int index_count) { return Triangle(std::to_string(index_count)); }

TEST(Mesh, LoadsGltfWithNodeTransformsAndRefusesBadFiles) {
  testing::TempDir dir;
  auto write = [&](const std::string& name, const std::string& text) {
    std::ofstream(dir.path() / name) << text;
    return dir.path() / name;
  };
  std::string why;
  auto mesh = Mesh::LoadGltf(write("tri.gltf", Triangle(3)), &why);
  ASSERT_TRUE(mesh) << why;
  ASSERT_EQ(mesh->vertices().size(), 3u);
  ASSERT_EQ(mesh->indices().size(), 3u);
  // Moved up by its node; x mirrored into our handedness; normals made from the face.
  EXPECT_EQ(mesh->vertices()[1].position, Vec3(-1, 2, 0));
  EXPECT_NEAR(std::abs(mesh->vertices()[0].normal.z), 1.0f, 1e-5f);

  struct Case {
    const char* name;
    std::string text;
  } bad[] = {
      {"not json", "{ this is not"},
      {"indices past the buffer", Triangle(9)},
      // Counts whose byte ranges wrap around 64 bits land back inside the buffer if multiplied.
      {"index count that wraps", Triangle("9223372036854775808")},
      {"position offset that wraps",
       [] {
         std::string s = Triangle(3);
         const std::string from = R"("count": 3, "type": "VEC3")";
         s.replace(s.find(from), from.size(), R"("count": 3, "byteOffset": 18446744073709551612, "type": "VEC3")");
         return s;
       }()},
      {"no triangles", R"({"asset": {"version": "2.0"}, "nodes": [], "scenes": [{"nodes": []}]})"},
  };
  for (const Case& c : bad) {
    why.clear();
    EXPECT_FALSE(Mesh::LoadGltf(write("bad.gltf", c.text), &why)) << c.name;
    EXPECT_FALSE(why.empty()) << c.name;
  }
  EXPECT_FALSE(Mesh::LoadGltf(dir.path() / "missing.glb", &why));
  // Layouts name meshes through the asset cache: an unknown kind of name says what it wants.
  EXPECT_FALSE(Assets::GetMesh("truck.obj", &why));
  EXPECT_NE(why.find(".gltf"), std::string::npos);
}

}  // namespace
}  // namespace md
