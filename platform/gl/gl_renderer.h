#pragma once
// The OpenGL renderer: draws every live camera's view of the scene (instanced meshes, shadow
// map, sky, fog, particles) and then the UI batch, into the window or an offscreen target.
//
// One frame:
//   1. gather live mesh renderers into batches by mesh and material (instancing); cull each
//      instance against the view and the draw distance; sort near to far
//   2. shadow pass into a depth map sized by the quality level (shadow mode on, a light that
//      casts), fitted around the view's first metres
//   3. per camera: clear, opaque batches, the sky where nothing was drawn, particles
//      into a scene target sized by the render scale (multisampled at High), then scaled
//      into the output
//   4. the UI batch at full resolution; its opaque plain rectangles were laid into the depth
//      buffer before step 3, so the view is not shaded under them
// Only what OpenGL ES 3.0 also has is used, so the same code serves phones.

#include "platform/gl/gl_resources.h"
#include "platform/gl/shaders.h"
#include "platform/render/renderer.h"
#include "platform/render/ui_batch.h"

#include <glm/glm.hpp>

#include <functional>
#include <unordered_map>
#include <memory>
#include <string>
#include <vector>

namespace md {
class Camera;
class Material;
class Mesh;
}  // namespace md

namespace md::gl {

struct RendererOptions {
  ShaderDialect dialect = ShaderDialect::kDesktop330;
  // Draw into a framebuffer of the renderer's own (headless pictures) instead of the window's.
  bool offscreen = false;
};

class GlRenderer final : public Renderer {
 public:
  // Needs a current context. nullptr with the reason when a program does not build.
  static std::unique_ptr<GlRenderer> Create(const RendererOptions& options, std::string* error);
  ~GlRenderer() override;

  void RenderFrame(int width, int height) override;
  bool ReadPixels(Image& out) override;
  const FrameStats& stats() const override { return stats_; }

  // Filled by the UI walker before each frame's UI pass; called with the output size.
  std::function<void(UiBatch&, int width, int height)> build_ui;
  // Background of frames with no camera (menus without a 3D view).
  Color clear_color{0.07f, 0.09f, 0.13f, 1.0f};

 private:
  GlRenderer() = default;
  struct Batch;
  struct Target {
    GLuint fbo = 0, color = 0, depth = 0;
    GLuint texture = 0;  // the colour as a texture (single-sampled targets that get scaled)
    int width = 0, height = 0, samples = 0;
  };

  bool Init(const RendererOptions& options, std::string* error);
  void CollectGarbage();
  // `as_texture`: the colour goes into a texture that the present pass can scale.
  void EnsureTarget(Target& t, int width, int height, int samples, bool with_depth, bool as_texture = false);
  void ReleaseTarget(Target& t);
  void EnsureShadowMap(int resolution);
  void GatherBatches(const Camera& camera, const glm::mat4& view_proj, float pixel_height);
  glm::mat4 FitShadow(const Camera& camera, const glm::vec3& light_dir, float distance, int resolution);
  void GatherCasters(const glm::mat4& light_view_proj, int resolution);
  void DrawOpaque(const Camera& camera, const glm::mat4& view_proj, const glm::mat4& light_view_proj,
                  bool shadows, int resolution, bool transparent_pass);
  void DrawSky(const Camera& camera, float aspect);
  void BuildDome();
  void DrawParticles(const Camera& camera, const glm::mat4& view_proj);
  void DrawUi(int width, int height, size_t skip_quads);
  // The opaque plain rectangles of this frame's UI, shrunk clear of their edges, as triangles
  // in window pixels; and their drawing into the depth buffer of the 3D view.
  void GatherUiHoles(int width, int height);
  void DrawUiHoles(int width, int height);
  void BindInstances(GLsizeiptr first_instance);

  GlOwner owner_;
  RendererOptions options_;
  // Lit program variants by feature bits.
  static constexpr uint32_t kLitTextured = 1, kLitUnlit = 2, kLitSpecular = 4, kLitShadow1 = 8, kLitShadow4 = 16,
                            kLitFog = 32, kLitFogModeShift = 6, kLitSpecularVertex = 256,
                            kLitTiled = 512;
  Program* LitVariant(uint32_t key);
  std::unordered_map<uint32_t, std::unique_ptr<Program>> lit_variants_;
  Program depth_, sky_, sky_panorama_, particle_, present_, smooth_;
  Program ui_[4];  // by UiKind
  Program ui_depth_;
  std::vector<float> ui_holes_;  // x, y of six corners a rectangle
  GLuint holes_vao_ = 0, holes_vbo_ = 0;
  GLuint dome_vao_ = 0, dome_vbo_ = 0, dome_ibo_ = 0;
  GLsizei dome_indices_ = 0;
  std::shared_ptr<Texture> clouds_;
  GLuint instance_buffer_ = 0, particle_buffer_ = 0, empty_vao_ = 0, particle_vao_ = 0;
  GLuint ui_vao_ = 0, ui_vbo_ = 0, ui_ibo_ = 0;
  GLuint shadow_fbo_ = 0, shadow_map_ = 0;
  int shadow_size_ = 0;
  std::shared_ptr<Texture> white_;
  Target output_, scene_, resolve_;
  int width_ = 0, height_ = 0;
  glm::vec3 lod_eye_{0.0f};
  float lod_scale_ = 1.0f;
  FrameStats stats_;
  UiBatch ui_batch_;

  struct Instance {
    float model[16];
    float color[4];
  };
  std::vector<Instance> instances_;  // this frame's main-pass instances, then shadow casters
  std::vector<Batch> batches_;
  std::vector<Batch> caster_batches_;
  std::vector<float> particle_data_;
};

}  // namespace md::gl
