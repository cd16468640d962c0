#pragma once
// GL objects behind render assets, and programs built from the shared sources.

#include "platform/gl/shaders.h"
#include "platform/render/gpu_handle.h"
#include "platform/render/mesh.h"
#include "platform/render/texture.h"

#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace md::gl {

// GL names whose assets died while their renderer lived; that renderer deletes them at the
// start of its next frame, with its context current.
struct Garbage {
  std::vector<GLuint> textures, buffers, vertex_arrays;
};
// The renderer an asset's GL objects belong to: its serial (a handle of another renderer is
// made again) and its garbage list. Handles keep the list weakly: once the renderer is gone its
// context took the names with it, and a dying handle has nothing to hand back.
struct GlOwner {
  uint64_t serial = 0;
  std::shared_ptr<Garbage> garbage = std::make_shared<Garbage>();
};

class MeshHandle final : public GpuHandle {
 public:
  explicit MeshHandle(const GlOwner& owner) : owner_(owner.serial), garbage_(owner.garbage) {}
  ~MeshHandle() override;
  uint64_t owner() const override { return owner_; }
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei index_count = 0;

 private:
  uint64_t owner_;
  std::weak_ptr<Garbage> garbage_;
};

class TextureHandle final : public GpuHandle {
 public:
  explicit TextureHandle(const GlOwner& owner) : owner_(owner.serial), garbage_(owner.garbage) {}
  ~TextureHandle() override;
  uint64_t owner() const override { return owner_; }
  GLuint texture = 0;

 private:
  uint64_t owner_;
  std::weak_ptr<Garbage> garbage_;
};

// Uploads (or re-uploads after a change) and returns the GL objects of an asset.
// `instance_buffer` is attached to the mesh's vertex array at locations 3-7.
MeshHandle& Upload(const Mesh& mesh, const GlOwner& owner, GLuint instance_buffer);
GLuint Upload(const Texture& texture, const GlOwner& owner);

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
