#pragma once
// GL objects behind render assets, and programs built from the shared sources.

#include "platform/gl/shaders.h"
#include "platform/render/gpu_handle.h"
#include "platform/render/mesh.h"
#include "platform/render/texture.h"

#include <epoxy/gl.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace md::gl {

// GL names whose assets died while their renderer lived; that renderer deletes them at the
// start of its next frame, with its context current.
struct Garbage {
  std::vector<GLuint> textures, buffers, vertex_arrays;
};
// The garbage list of the live renderer `owner`, or nullptr once it is gone (its context took
// the names with it).
Garbage* GarbageOf(uint64_t owner);
void RegisterOwner(uint64_t owner, Garbage* garbage);
void UnregisterOwner(uint64_t owner);

class MeshHandle final : public GpuHandle {
 public:
  explicit MeshHandle(uint64_t owner) : owner_(owner) {}
  ~MeshHandle() override;
  uint64_t owner() const override { return owner_; }
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei index_count = 0;

 private:
  uint64_t owner_;
};

class TextureHandle final : public GpuHandle {
 public:
  explicit TextureHandle(uint64_t owner) : owner_(owner) {}
  ~TextureHandle() override;
  uint64_t owner() const override { return owner_; }
  GLuint texture = 0;

 private:
  uint64_t owner_;
};

// Uploads (or re-uploads after a change) and returns the GL objects of an asset.
// `instance_buffer` is attached to the mesh's vertex array at locations 3-7.
MeshHandle& Upload(const Mesh& mesh, uint64_t owner, GLuint instance_buffer);
GLuint Upload(const Texture& texture, uint64_t owner);

class Program {
 public:
  Program() = default;
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // `defines` go right after the version line ("#define TEXTURED 1\n...").
  bool Build(ShaderDialect dialect, const char* vertex, const char* fragment, std::string* error,
             const std::string& defines = {});
  void Use() const { glUseProgram(id_); }
  GLint Uniform(const char* name);
  GLuint id() const { return id_; }

 private:
  GLuint id_ = 0;
  std::unordered_map<std::string, GLint> uniforms_;
};

}  // namespace md::gl
