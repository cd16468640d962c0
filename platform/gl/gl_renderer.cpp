/*
 * Draws the game's frame with OpenGL: for each camera the shadow map, opaque meshes, sky,
 * transparent meshes and particles, then the UI over the whole. RenderFrame drives this and sets
 * most of the GL state the drawing methods rely on. Per camera, GatherBatches fills the shared
 * instance list and GatherCasters appends to it; one upload then serves both the shadow pass and
 * the view. Init must come first, and the same context must be current for it, for each frame and
 * for the destructor. ReadPixels returns the picture of the last frame.
 */
#include "platform/gl/gl_renderer.h"

#include "platform/log.h"
#include "platform/render/camera.h"
#include "platform/render/graphics.h"
#include "platform/render/light.h"
#include "platform/render/live_list.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_settings.h"

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace md::gl {
namespace {

// Numbers the renderers: Init puts the next value in owner_, which goes along with each Upload.
// Atomic, so renderers made on different threads still get different numbers.
std::atomic<uint64_t> g_next_serial{1};

// One visible renderer before sorting. `instance` is its index in instances_ as gathered, so the
// sort moves these small records and the matrices are put in order afterwards. Casters leave
// `material` null.
struct Entry {
  const Mesh* mesh;
  const Material* material;
  bool receive;
  bool transparent;
  float dist;
  uint32_t instance;
};

// Frustum planes (Gribb & Hartmann) of a view-projection matrix, normalised.
struct Frustum {
  glm::vec4 planes[6];
  // GLM stores columns, so after the transpose t[k] is row k. Clip space keeps a point where -w <=
  // x <= w; the left half of that, w + x >= 0, is row 3 plus row 0. Each sum or difference is thus
  // a plane with its inside positive. The near plane, row 3 plus row 2, assumes OpenGL's depth
  // range of -1 to 1.
  explicit Frustum(const glm::mat4& m) {
    const glm::mat4 t = glm::transpose(m);
    planes[0] = t[3] + t[0];
    planes[1] = t[3] - t[0];
    planes[2] = t[3] + t[1];
    planes[3] = t[3] - t[1];
    planes[4] = t[3] + t[2];
    planes[5] = t[3] - t[2];
    // With normals of length 1 the test in Sphere yields a distance in world units, which can be
    // compared with a radius.
    for (auto& p : planes) p /= glm::length(glm::vec3(p));
  }
  // Rejects a sphere that lies wholly behind one plane: with radius 2, a signed distance of -1.5
  // stays and -2.5 goes. A sphere beyond a corner may still pass, which costs a needless draw but
  // loses nothing visible.
  bool Sphere(const glm::vec3& c, float r) const {
    for (const auto& p : planes) {
      if (glm::dot(glm::vec3(p), c) + p.w < -r) return false;
    }
    return true;
  }
};

// The largest scale among the matrix's three axes, for growing a bounding radius. Scale (1, 3, 2)
// gives squared lengths 1, 9 and 4, so the result is 3 and the sphere still holds a mesh stretched
// along one axis. Comparing squares leaves a single root to take.
float MaxScale(const glm::mat4& m) {
  return std::sqrt(std::max({glm::dot(glm::vec3(m[0]), glm::vec3(m[0])), glm::dot(glm::vec3(m[1]), glm::vec3(m[1])),
                             glm::dot(glm::vec3(m[2]), glm::vec3(m[2]))}));
}

void SetVec3(GLint loc, const glm::vec3& v) { glUniform3f(loc, v.x, v.y, v.z); }
void SetVec4(GLint loc, const glm::vec4& v) { glUniform4f(loc, v.x, v.y, v.z, v.w); }
void SetMat4(GLint loc, const glm::mat4& m) { glUniformMatrix4fv(loc, 1, GL_FALSE, glm::value_ptr(m)); }

glm::vec3 Rgb(const Color& c) { return glm::vec3(c); }

// The look without a skybox material. SkyOf also hands these colours to the material as the
// fallback for those it does not set.
struct SkyLook {
  glm::vec3 zenith{0.22f, 0.42f, 0.78f};
  glm::vec3 horizon{0.72f, 0.83f, 0.94f};
  glm::vec3 ground{0.36f, 0.34f, 0.31f};
  float rotation = 0.0f;
  float exposure = 1.0f;
  const Texture* texture = nullptr;
};

// Null settings or no skybox give the defaults. `texture` is borrowed from the material, so the
// result must not outlive it.
SkyLook SkyOf(const RenderSettings* settings) {
  SkyLook s;
  const Material* m = settings && settings->skybox ? settings->skybox.get() : nullptr;
  if (!m) return s;
  s.zenith = Rgb(m->GetColor("_SkyTint", Color(s.zenith, 1.0f)));
  s.horizon = Rgb(m->GetColor("_HorizonColor", Color(s.horizon, 1.0f)));
  s.ground = Rgb(m->GetColor("_GroundColor", Color(s.ground, 1.0f)));
  s.rotation = m->GetFloat("_Rotation", 0.0f);
  s.exposure = m->GetFloat("_Exposure", 1.0f);
  s.texture = m->mainTexture.get();
  return s;
}

// Packs the fog for the shaders as mode, start, end and density. A mode of -1 means no fog;
// DrawOpaque tests for x >= 0 before it asks for a program with fog.
glm::vec4 FogOf(const RenderSettings* rs) {
  if (!rs || !rs->fog) return glm::vec4(-1, 0, 0, 0);
  return glm::vec4(static_cast<float>(rs->fogMode), rs->fogStartDistance, rs->fogEndDistance, rs->fogDensity);
}

}  // namespace

// A run of `count` neighbouring instances from `first` in instances_, drawn with one instanced
// call. Caster batches have a null material, as the depth pass reads the mesh alone.
struct GlRenderer::Batch {
  const Mesh* mesh;
  const Material* material;
  bool receive;
  bool transparent;
  uint32_t first;
  uint32_t count;
};

// The context to draw with must already be current, since Init makes GL objects. On failure the
// renderer is destroyed again and the reason is left in `error`.
std::unique_ptr<GlRenderer> GlRenderer::Create(const RendererOptions& options, std::string* error) {
  std::unique_ptr<GlRenderer> r(new GlRenderer());
  if (!r->Init(options, error)) return nullptr;
  return r;
}

// Builds the fixed programs first and stops at the first that fails, naming it in `error` when the
// caller passed one. The lit programs are not among them: LitVariant builds those when a material
// first needs one.
bool GlRenderer::Init(const RendererOptions& options, std::string* error) {
  options_ = options;
  owner_.serial = g_next_serial++;
  std::string why;
  // The depth fragment shader serves twice, for the shadow map and for the UI holes, as both
  // passes are after depth and no colour.
  const struct {
    Program* program;
    const char* vs;
    const char* fs;
    const char* name;
  } programs[] = {{&depth_, kDepthVertex, kDepthFragment, "depth"},
                  {&sky_, kSkyVertex, kSkyFragment, "sky"},
                  {&particle_, kParticleVertex, kParticleFragment, "particle"},
                  {&present_, kPresentVertex, kPresentFragment, "present"},
                  {&smooth_, kPresentVertex, kSmoothFragment, "edge pass"},
                  {&ui_depth_, kUiDepthVertex, kDepthFragment, "ui depth"}};
  for (const auto& p : programs) {
    if (!p.program->Build(options.dialect, p.vs, p.fs, &why)) {
      if (error) *error = std::string(p.name) + " program: " + why;
      return false;
    }
  }
  // The same sources as the plain sky with one define added. DrawSky picks between the two by
  // whether the skybox has a texture.
  if (!sky_panorama_.Build(options.dialect, kSkyVertex, kSkyFragment, &why, "#define PANORAMA 1\n")) {
    if (error) *error = "sky program: " + why;
    return false;
  }
  // Indexed by UiKind: DrawUi casts a command's kind to int to choose its program, so this order
  // must follow the enum's.
  const char* ui_defines[4] = {"#define UI_SOLID 1\n", "#define UI_TEXTURED 1\n", "#define UI_TEXT 1\n",
                               "#define UI_SHAPE 1\n"};
  for (int k = 0; k < 4; ++k) {
    if (!ui_[k].Build(options.dialect, kUiVertex, kUiFragment, &why, ui_defines[k])) {
      if (error) *error = "ui program: " + why;
      return false;
    }
  }
  BuildDome();
  glGenBuffers(1, &instance_buffer_);
  glGenBuffers(1, &particle_buffer_);
  glGenVertexArrays(1, &empty_vao_);
  glGenVertexArrays(1, &particle_vao_);
  glBindVertexArray(particle_vao_);
  glBindBuffer(GL_ARRAY_BUFFER, particle_buffer_);
  // Eight floats a particle, as DrawParticles writes them: attribute 0 at byte 0 is position and
  // size, attribute 1 at byte 16 the colour. The divisor of 1 steps them once per particle, so the
  // four corners of a quad share one record.
  for (GLuint k = 0; k < 2; ++k) {
    glEnableVertexAttribArray(k);
    glVertexAttribPointer(k, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), reinterpret_cast<void*>(k * 4 * sizeof(float)));
    glVertexAttribDivisor(k, 1);
  }
  glGenVertexArrays(1, &ui_vao_);
  glGenBuffers(1, &ui_vbo_);
  glGenBuffers(1, &ui_ibo_);
  glBindVertexArray(ui_vao_);
  glBindBuffer(GL_ARRAY_BUFFER, ui_vbo_);
  // The index buffer's binding is stored in the vertex array, so ui_vao_ must be bound before
  // this. DrawUi relies on it: it binds the vertex array and fills the index buffer without
  // binding that again.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ui_ibo_);
  const struct {
    GLint size;
    size_t offset;
  } ui_attribs[] = {{2, offsetof(UiVertex, position)}, {2, offsetof(UiVertex, uv)}, {4, offsetof(UiVertex, color)},
                    {4, offsetof(UiVertex, rect)}, {2, offsetof(UiVertex, extra)}};
  // The rows of the table take locations 0 to 4 in order, so the UI vertex shader's inputs have to
  // keep the same numbering.
  for (GLuint k = 0; k < 5; ++k) {
    glEnableVertexAttribArray(k);
    glVertexAttribPointer(k, ui_attribs[k].size, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(ui_attribs[k].offset));
  }
  glGenVertexArrays(1, &holes_vao_);
  glGenBuffers(1, &holes_vbo_);
  glBindVertexArray(holes_vao_);
  glBindBuffer(GL_ARRAY_BUFFER, holes_vbo_);
  glEnableVertexAttribArray(0);
  // Two floats a corner, the x and y pairs GatherUiHoles stores. The pointer remembers the buffer
  // bound now, which is why holes_vbo_ is bound first.
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
  glBindVertexArray(0);
  white_ = Texture::Solid(255, 255, 255);
  return true;
}

// Deletes through the current context, which must be this renderer's. What was queued since the
// last frame goes first. The buffer and array lists need no tests, as GL ignores the name 0 in
// them.
GlRenderer::~GlRenderer() {
  CollectGarbage();
  ReleaseTarget(output_);
  ReleaseTarget(scene_);
  ReleaseTarget(resolve_);
  if (shadow_map_) glDeleteTextures(1, &shadow_map_);
  if (shadow_fbo_) glDeleteFramebuffers(1, &shadow_fbo_);
  const GLuint buffers[] = {instance_buffer_, particle_buffer_, ui_vbo_, ui_ibo_, dome_vbo_, dome_ibo_, holes_vbo_};
  glDeleteBuffers(7, buffers);
  const GLuint arrays[] = {empty_vao_, particle_vao_, ui_vao_, dome_vao_, holes_vao_};
  glDeleteVertexArrays(5, arrays);
}

// Deletes the GL objects queued in the owner's lists. Deleting needs the right context current, so
// queued names wait for the start of a frame or the destructor. Emptying the lists afterwards
// matters: GL may reuse a deleted name, and a second delete would then hit a new object.
void GlRenderer::CollectGarbage() {
  Garbage& g = *owner_.garbage;
  if (!g.textures.empty()) glDeleteTextures(static_cast<GLsizei>(g.textures.size()), g.textures.data());
  if (!g.buffers.empty()) glDeleteBuffers(static_cast<GLsizei>(g.buffers.size()), g.buffers.data());
  if (!g.vertex_arrays.empty()) glDeleteVertexArrays(static_cast<GLsizei>(g.vertex_arrays.size()), g.vertex_arrays.data());
  g = Garbage{};
}

// Going back to an empty Target makes a second call do nothing and tells EnsureTarget to build
// afresh.
void GlRenderer::ReleaseTarget(Target& t) {
  if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
  if (t.color) glDeleteRenderbuffers(1, &t.color);
  if (t.depth) glDeleteRenderbuffers(1, &t.depth);
  if (t.texture) glDeleteTextures(1, &t.texture);
  t = Target{};
}

// Keeps the target while its size, samples and attachments match and rebuilds it otherwise, so it
// can be called every frame. A rebuild leaves the new framebuffer bound, but the early return does
// not touch the binding, so a caller has to bind t.fbo itself before drawing.
void GlRenderer::EnsureTarget(Target& t, int width, int height, int samples, bool with_depth, bool as_texture) {
  // A plain 2D texture holds one sample a pixel, so a multisampled target gets a renderbuffer even
  // if a texture was asked for, and RenderFrame resolves it later. Settled before the comparison
  // below; otherwise such a target would never match and be rebuilt each frame.
  as_texture = as_texture && samples == 0;
  if (t.fbo && t.width == width && t.height == height && t.samples == samples && (t.depth != 0) == with_depth &&
      (t.texture != 0) == as_texture)
    return;
  ReleaseTarget(t);
  t.width = width;
  t.height = height;
  t.samples = samples;
  glGenFramebuffers(1, &t.fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
  if (as_texture) {
    glGenTextures(1, &t.texture);
    glBindTexture(GL_TEXTURE_2D, t.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Linear, so that a view at another size is blended when drawn to the output. The texture has
    // a single level, so the filter must not ask for mipmaps. Clamping keeps the border from
    // mixing with the opposite side.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture, 0);
  } else {
    glGenRenderbuffers(1, &t.color);
    glBindRenderbuffer(GL_RENDERBUFFER, t.color);
    // With 0 samples this is ordinary storage, so one call covers both kinds of target.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.color);
  }
  if (with_depth) {
    glGenRenderbuffers(1, &t.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
  }
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    Log::Error("Renderer: framebuffer {}x{} ({} samples) is incomplete", width, height, samples);
  }
}

// The texture and framebuffer names are made once; a change of resolution only gives the texture
// new storage, and the framebuffer is attached to it again.
void GlRenderer::EnsureShadowMap(int resolution) {
  if (shadow_map_ && shadow_size_ == resolution) return;
  if (!shadow_map_) glGenTextures(1, &shadow_map_);
  if (!shadow_fbo_) glGenFramebuffers(1, &shadow_fbo_);
  glBindTexture(GL_TEXTURE_2D, shadow_map_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, resolution, resolution, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
               nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Makes a shadow sampler return the result of a comparison instead of the stored depth: lit
  // where the fragment's depth is at most the map's. With the linear filter above, neighbouring
  // results may be blended, which softens the edge.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_map_, 0);
  const GLenum none = GL_NONE;
  // The framebuffer has no colour attachment, and OpenGL 3.3 calls it incomplete while a draw or
  // read buffer still names one.
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  shadow_size_ = resolution;
}

// Points the bound vertex array at a batch's instances: locations 3 to 6 take the columns of the
// model matrix, 7 the colour. OpenGL 3.3 and ES 3.0 have no core draw call with a base instance,
// so the start goes into the pointers: a batch from instance 10 begins 10 * sizeof(Instance) bytes
// in. Enabling the attributes and setting their divisors is not done here.
void GlRenderer::BindInstances(GLsizeiptr first_instance) {
  glBindBuffer(GL_ARRAY_BUFFER, instance_buffer_);
  const GLsizeiptr base = first_instance * static_cast<GLsizeiptr>(sizeof(Instance));
  for (GLuint k = 0; k < 4; ++k) {
    glVertexAttribPointer(3 + k, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(base + static_cast<GLsizeiptr>(k * 4 * sizeof(float))));
  }
  glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                        reinterpret_cast<void*>(base + static_cast<GLsizeiptr>(offsetof(Instance, color))));
}

// Fills instances_ and batches_ for one camera: culls, picks levels of detail, sorts, then merges
// equal neighbours. The lists are cleared first, so a camera must be drawn before the next is
// gathered. It also sets lod_eye_ and lod_scale_, which GatherCasters needs.
void GlRenderer::GatherBatches(const Camera& camera, const glm::mat4& view_proj, float pixel_height) {
  instances_.clear();
  batches_.clear();
  caster_batches_.clear();
  // Static so that its memory is reused from frame to frame; clear() keeps the storage.
  static thread_local std::vector<Entry> entries;
  entries.clear();
  const Frustum frustum(view_proj);
  const glm::vec3 eye = camera.game_object().Position();
  const glm::vec3 forward = camera.game_object().Forward();
  const float draw_distance = std::min(Graphics::CurrentProfile().draw_distance, camera.farClipPlane);
  // Pixels per unit of size at unit distance, for picking levels of detail.
  lod_eye_ = eye;
  // At distance 1 the view is 2 * tan(fov / 2) units high. A field of view of 60 degrees on 1080
  // pixels gives about 935, so a thing 2 units across at distance 10 covers some 187 pixels. The
  // clamp keeps the tangent away from zero and from the jump at 180 degrees.
  lod_scale_ = pixel_height / (2.0f * std::tan(glm::radians(std::clamp(camera.fieldOfView, 1.0f, 179.0f)) * 0.5f));
  for (MeshRenderer* r : LiveList<MeshRenderer>::Items()) {
    // Sky and particles have passes of their own, and a mesh without indices has nothing to draw.
    if (!r->mesh || !r->material || r->material->shader == ShaderKind::kSky ||
        r->material->shader == ShaderKind::kParticle || r->mesh->indices().empty())
      continue;
    const glm::mat4& m = r->WorldMatrix();
    // The bounding sphere in the world: the centre goes through the matrix, the radius grows by
    // the largest scale.
    const glm::vec3 centre = glm::vec3(m * glm::vec4(r->mesh->bounds_center(), 1.0f));
    const float radius = r->mesh->bounds_radius() * MaxScale(m);
    const float dist = glm::length(centre - eye);
    // The draw distance goes by the depth along the view, as the far plane and the fog do: by
    // the distance from the eye, things at the sides of the screen would appear and vanish
    // while the fog still shows them clearly.
    if (glm::dot(centre - eye, forward) - radius > draw_distance || !frustum.Sphere(centre, radius)) {
      ++stats_.culled;
      continue;
    }
    Instance inst;
    std::memcpy(inst.model, glm::value_ptr(m), sizeof inst.model);
    std::memcpy(inst.color, glm::value_ptr(r->color), sizeof inst.color);
    // The diameter over the distance, times the pixels per unit at distance 1, is the size on
    // screen. The floor of 0.01 avoids a division by zero when the eye is at the centre.
    const Mesh* mesh = r->mesh->ForPixels(2.0f * radius / std::max(dist, 0.01f) * lod_scale_);
    // An opaque material still counts as transparent when its alpha times the renderer's is below
    // 1, as with 1.0 * 0.8. A thing faded through its colour alone therefore goes to the blended
    // pass.
    entries.push_back({mesh, r->material.get(), r->receiveShadows,
                       r->material->blend != BlendMode::kOpaque || r->material->color.a * r->color.a < 1.0f, dist,
                       static_cast<uint32_t>(instances_.size())});
    instances_.push_back(inst);
  }
  // Opaque: grouped by mesh and material, near to far inside a group; transparent: far to near.
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.transparent != b.transparent) return !a.transparent;
    // Blending depends on the order of drawing, so here distance outranks mesh and material.
    // Transparent things share a batch only when they end up next to each other.
    if (a.transparent) return a.dist > b.dist;
    // The addresses serve to bring equal meshes and materials together; which group comes first
    // has no meaning and may differ from run to run.
    if (a.mesh != b.mesh) return a.mesh < b.mesh;
    if (a.material != b.material) return a.material < b.material;
    if (a.receive != b.receive) return a.receive;
    return a.dist < b.dist;
  });
  std::vector<Instance> ordered;
  ordered.reserve(entries.size());
  std::vector<float> nearest;
  for (const Entry& e : entries) {
    // Neighbours that agree on all four keys join one batch: entries A, A, B give A with first 0
    // and count 2, then B with first 2 and count 1. `nearest` takes the distance of the batch's
    // first entry, which in an opaque group is the smallest, as the sort put near ones first.
    if (batches_.empty() || batches_.back().mesh != e.mesh || batches_.back().material != e.material ||
        batches_.back().receive != e.receive || batches_.back().transparent != e.transparent) {
      batches_.push_back({e.mesh, e.material, e.receive, e.transparent, static_cast<uint32_t>(ordered.size()), 0});
      nearest.push_back(e.dist);
    }
    ++batches_.back().count;
    ordered.push_back(instances_[e.instance]);
  }
  // Near batches first, so the depth test spares the shading of what they hide.
  std::vector<size_t> order(batches_.size());
  for (size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    if (batches_[a].transparent || batches_[b].transparent) return false;
    return nearest[a] < nearest[b];
  });
  // Only the batches change places. Each keeps its `first`, so the instances can stay where they
  // are.
  std::vector<Batch> sorted;
  sorted.reserve(batches_.size());
  for (size_t k : order) sorted.push_back(batches_[k]);
  batches_ = std::move(sorted);
  instances_ = std::move(ordered);
  stats_.instances += static_cast<int>(instances_.size());
}

// Builds the matrix of an orthographic box along the light around the part of the world that gets
// shadows. For a distance of 100 the radius is 50 and the centre lies 45 ahead of the eye, so the
// box reaches from about 5 behind the camera to 95 in front. `light_dir` must have length 1;
// RenderFrame normalises it.
glm::mat4 GlRenderer::FitShadow(const Camera& camera, const glm::vec3& light_dir, float distance, int resolution) {
  const GameObject& o = camera.game_object();
  const float radius = distance * 0.5f;
  glm::vec3 centre = o.Position() + o.Forward() * (radius * 0.9f);
  // A look-at matrix breaks down when up is parallel to the view, so a light pointing almost
  // straight up or down takes the z axis instead.
  const glm::vec3 up = std::abs(light_dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  const glm::mat4 rot = glm::lookAtLH(glm::vec3(0.0f), light_dir, up);
  // Snap the centre to whole texels of the map, so the shadows do not crawl as the view moves.
  const float texel = 2.0f * radius / static_cast<float>(resolution);
  // The rounding happens in the light's own axes, where the map's texels lie. With radius 50 and
  // 2048 texels a step is about 0.049 units. Depth is left alone, as x and y alone decide the
  // texel.
  glm::vec3 ls = glm::vec3(rot * glm::vec4(centre, 1.0f));
  ls.x = std::floor(ls.x / texel) * texel;
  ls.y = std::floor(ls.y / texel) * texel;
  centre = glm::vec3(glm::inverse(rot) * glm::vec4(ls, 1.0f));
  // The box is six radii deep with the centre in the middle, so the light's eye stands three radii
  // back. Things well outside the shadowed area, but between it and the light, can then still cast
  // into it.
  const float depth_range = radius * 6.0f;
  const glm::mat4 view = glm::lookAtLH(centre - light_dir * (depth_range * 0.5f), centre, up);
  const glm::mat4 proj = glm::orthoLH_NO(-radius, radius, -radius, radius, 0.0f, depth_range);
  return proj * view;
}

// Must follow GatherBatches for the same camera: it adds the casters behind the view's instances
// and uses the level-of-detail values set there. It also brings the shadow map to the wanted size.
void GlRenderer::GatherCasters(const glm::mat4& light_view_proj, int resolution) {
  EnsureShadowMap(resolution);
  // Casters: every live renderer inside the light's box (they may be outside the view).
  static thread_local std::vector<Entry> entries;
  entries.clear();
  const Frustum box(light_view_proj);
  const auto first_caster = static_cast<uint32_t>(instances_.size());
  for (MeshRenderer* r : LiveList<MeshRenderer>::Items()) {
    // Casting takes a lit material with opaque blending. Alpha is not looked at here, unlike in
    // GatherBatches, so a thing faded by its colour keeps its shadow.
    if (!r->castShadows || !r->mesh || !r->material || r->material->shader != ShaderKind::kLit ||
        r->material->blend != BlendMode::kOpaque || r->mesh->indices().empty())
      continue;
    const glm::mat4& m = r->WorldMatrix();
    const glm::vec3 centre = glm::vec3(m * glm::vec4(r->mesh->bounds_center(), 1.0f));
    const float radius = r->mesh->bounds_radius() * MaxScale(m);
    if (!box.Sphere(centre, radius)) continue;
    // Measured from the camera's eye and not from the light, with the formula of GatherBatches, so
    // a caster gets the same level of detail as its visible mesh and the shadow fits it.
    const Mesh* mesh = r->mesh->ForPixels(2.0f * radius / std::max(glm::length(centre - lod_eye_), 0.01f) * lod_scale_);
    Instance inst;
    std::memcpy(inst.model, glm::value_ptr(m), sizeof inst.model);
    std::fill(std::begin(inst.color), std::end(inst.color), 1.0f);
    entries.push_back({mesh, nullptr, false, false, 0.0f, static_cast<uint32_t>(instances_.size())});
    instances_.push_back(inst);
  }
  // Depth needs no material, so the mesh is the only key and each distinct mesh ends up in one
  // batch.
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.mesh < b.mesh; });
  // The view's instances keep their places, because batches_ already refers to them by index; the
  // casters alone are reordered. With 100 instances in view the first caster batch starts at 100.
  std::vector<Instance> ordered(instances_.begin(), instances_.begin() + first_caster);
  for (const Entry& e : entries) {
    if (caster_batches_.empty() || caster_batches_.back().mesh != e.mesh)
      caster_batches_.push_back({e.mesh, nullptr, false, false, static_cast<uint32_t>(ordered.size()), 0});
    ++caster_batches_.back().count;
    ordered.push_back(instances_[e.instance]);
  }
  instances_ = std::move(ordered);
  stats_.shadow_casters = static_cast<int>(entries.size());
  stats_.shadow_resolution = resolution;
}

// Returns the lit program for a set of feature bits, built at first use and kept. A failed build
// is stored as null, so it is logged once and not tried again with each batch; callers have to
// handle null.
Program* GlRenderer::LitVariant(uint32_t key) {
  auto it = lit_variants_.find(key);
  if (it != lit_variants_.end()) return it->second.get();
  std::string defines;
  if (key & kLitTextured) defines += "#define TEXTURED 1\n";
  if (key & kLitTiled) defines += "#define TILED 1\n";
  if (key & kLitUnlit) defines += "#define UNLIT 1\n";
  if (key & kLitSpecular) defines += "#define SPECULAR 1\n";
  if (key & kLitSpecularVertex) defines += "#define SPECULAR_VERTEX 1\n";
  // Lighting is worked out per vertex when no bit asks for more: unlit materials, highlights per
  // pixel and either kind of shadow turn it off. Highlights per vertex and fog do not.
  if (!(key & (kLitUnlit | kLitSpecular | kLitShadow1 | kLitShadow4))) defines += "#define LIT_PER_VERTEX 1\n";
  if (key & kLitShadow1) defines += "#define SHADOW_TAPS 1\n";
  if (key & kLitShadow4) defines += "#define SHADOW_TAPS 4\n";
  // The mode sits in two bits above the shift, so values 0 to 3 fit, and each mode gets a program
  // of its own.
  if (key & kLitFog) defines += "#define FOG_MODE " + std::to_string((key >> kLitFogModeShift) & 3) + "\n";
  auto program = std::make_unique<Program>();
  std::string why;
  if (!program->Build(options_.dialect, kLitVertex, kLitFragment, &why, defines)) {
    Log::Error("Renderer: lit program ({}) does not build: {}", defines, why);
    program.reset();
  }
  return (lit_variants_[key] = std::move(program)).get();
}

// Draws either the opaque or the transparent batches, as the last argument says. The instances
// must already be uploaded, and depth writes, blending and culling are the caller's to set.
// Programs and materials are bound only when they change from one batch to the next, which the
// sorted order makes rare for opaque ones.
void GlRenderer::DrawOpaque(const Camera& camera, const glm::mat4& view_proj, const glm::mat4& light_view_proj,
                            bool shadows, int resolution, bool transparent_pass) {
  const RenderSettings* rs = RenderSettings::Active();
  const Light* light = Light::Main();
  // No shadow lookup, one, or four from quality level 2 up. The number becomes part of the
  // program's key below.
  const int taps = shadows ? (Graphics::QualityLevel() >= 2 ? 4 : 1) : 0;
  const glm::vec4 fog = FogOf(rs);
  // The size of a shadow texel in the world. FitShadow's box is as wide as the shadow distance, so
  // 100 units over 2048 texels make about 0.049, and the normal offset is one and a half of that.
  // The lower bound of 1 avoids dividing by zero.
  const float world_texel = Graphics::CurrentProfile().shadow_distance / static_cast<float>(std::max(resolution, 1));
  const glm::vec3 light_dir = light ? glm::normalize(light->Direction()) : glm::vec3(0, -1, 0);
  // The shadow map keeps unit 1 for the whole pass, while the materials' textures go to unit 0;
  // the two sampler uniforms below carry the same numbers.
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadows ? shadow_map_ : 0);
  // What every variant needs once per pass.
  auto frame_uniforms = [&](Program& p) {
    SetMat4(p.Uniform("u_view_proj"), view_proj);
    SetMat4(p.Uniform("u_light_view_proj"), light_view_proj);
    glUniform1f(p.Uniform("u_normal_offset"), shadows ? world_texel * 1.5f : 0.0f);
    glUniform1i(p.Uniform("u_texture"), 0);
    glUniform1i(p.Uniform("u_shadow_map"), 1);
    glUniform1f(p.Uniform("u_shadow_texel"), 1.0f / static_cast<float>(std::max(resolution, 1)));
    glUniform1f(p.Uniform("u_shadow_strength"), light ? light->shadowStrength : 0.0f);
    SetVec3(p.Uniform("u_light_dir"), light_dir);
    SetVec3(p.Uniform("u_light_color"), light ? Rgb(light->color) * light->intensity : glm::vec3(0.0f));
    SetVec3(p.Uniform("u_ambient_sky"), rs ? Rgb(rs->ambientSkyColor) : glm::vec3(0.55f, 0.62f, 0.72f));
    SetVec3(p.Uniform("u_ambient_ground"), rs ? Rgb(rs->ambientGroundColor) : glm::vec3(0.30f, 0.27f, 0.24f));
    SetVec3(p.Uniform("u_camera_pos"), camera.game_object().Position());
    SetVec3(p.Uniform("u_camera_forward"), camera.game_object().Forward());
    SetVec4(p.Uniform("u_fog"), fog);
    SetVec3(p.Uniform("u_fog_color"), rs ? Rgb(rs->fogColor) : glm::vec3(0.7f));
  };
  // The programs that already have this pass's uniforms. GL keeps uniform values with the program,
  // so returning to one does not mean setting them again. The list starts empty on each call, as
  // camera and shadows may have changed.
  std::vector<Program*> ready;
  Program* bound = nullptr;
  const Material* bound_material = nullptr;
  for (const Batch& b : batches_) {
    if (b.transparent != transparent_pass) continue;
    const Material& m = *b.material;
    uint32_t key = 0;
    // Scenery detail that the quality level leaves out draws in the material's plain colour.
    const bool textured = m.mainTexture && Graphics::QualityLevel() >= m.GetFloat("_MinQuality", 0.0f);
    if (textured) key |= kLitTextured;
    const float tile_metres = textured ? m.GetFloat("_TileMetres", 0.0f) : 0.0f;
    if (tile_metres > 0.0f) key |= kLitTiled;
    if (m.shader == ShaderKind::kUnlit) {
      key |= kLitUnlit;
    } else {
      // Highlights per pixel only at High; below, per vertex is a fair trade on a phone.
      if (m.GetFloat("_Glossiness", 0.0f) > 0.0f) key |= Graphics::QualityLevel() >= 2 ? kLitSpecular : kLitSpecularVertex;
      // Set for lit batches that receive shadows, so the rest run a program without the lookup.
      if (b.receive && taps) key |= taps == 4 ? kLitShadow4 : kLitShadow1;
    }
    // The -1 of no fog is ruled out before the cast to unsigned; the mode then goes into the bits
    // LitVariant reads back.
    if (fog.x >= 0.0f) key |= kLitFog | (static_cast<uint32_t>(fog.x) << kLitFogModeShift);
    Program* p = LitVariant(key);
    // A program that did not build costs the frame this batch and nothing else.
    if (!p) continue;
    if (p != bound) {
      p->Use();
      bound = p;
      // The material's uniforms are stored in the program, so a new program needs them again even
      // when the material stays the same.
      bound_material = nullptr;
      if (std::find(ready.begin(), ready.end(), p) == ready.end()) {
        frame_uniforms(*p);
        ready.push_back(p);
      }
    }
    if (b.material != bound_material) {
      // "_TextureGain" makes up for a texture's mean brightness, so both looks have one colour.
      const float gain = textured ? m.GetFloat("_TextureGain", 1.0f) : 1.0f;
      SetVec4(p->Uniform("u_color"), Color(m.color.r * gain, m.color.g * gain, m.color.b * gain, m.color.a));
      // Turns the size of a tile into repeats per metre: a tile of 4 metres gives 0.25, which the
      // material's own scale then multiplies. Without tiling the factor is 1.
      const float per_metre = tile_metres > 0.0f ? 1.0f / tile_metres : 1.0f;
      glUniform4f(p->Uniform("u_uv_transform"), m.mainTextureScale.x * per_metre, m.mainTextureScale.y * per_metre,
                  m.mainTextureOffset.x, m.mainTextureOffset.y);
      glUniform1f(p->Uniform("u_gloss"), m.GetFloat("_Glossiness", 0.0f));
      glUniform1f(p->Uniform("u_emission"), m.GetFloat("_Emission", 0.0f));
      if (textured) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, Upload(*m.mainTexture, owner_));
      }
      // The opaque pass runs with blending off, so the function matters only here. Additive
      // materials add their colour, scaled by alpha, and leave the background at full strength;
      // the others cover it by their alpha.
      if (transparent_pass) {
        if (m.blend == BlendMode::kAdditive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        else glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      }
      bound_material = b.material;
    }
    // The instance pointers are stored in the mesh's vertex array, and one mesh may appear in
    // several batches, so they are set again before each draw.
    MeshHandle& mh = Upload(*b.mesh, owner_, instance_buffer_);
    glBindVertexArray(mh.vao);
    BindInstances(b.first);
    glDrawElementsInstanced(GL_TRIANGLES, mh.index_count, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(b.count));
    ++stats_.draw_calls;
    stats_.triangles += mh.index_count / 3 * static_cast<int>(b.count);
  }
  glBindVertexArray(0);
}

namespace {

// A repeatable pseudo-random value from 0 to 1 for a grid point. The same point gives the same
// value, so neighbouring cells agree at their shared corners. The arithmetic is unsigned, where
// overflow wraps and negative coordinates are well defined.
float Hash(int x, int y) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xffff) / 65535.0f;
}

// Smooth noise from 0 to 1, blended from the hashes of the four grid points around p. The weight f
// * f * (3 - 2f) is flat at both ends, so no creases show where cells meet: 0.25 becomes about
// 0.16 and 0.5 stays 0.5. Using floor keeps the fraction within 0 to 1 for negative coordinates as
// well.
float ValueNoise(glm::vec2 p) {
  const glm::vec2 i = glm::floor(p), f = p - i;
  const glm::vec2 u = f * f * (3.0f - 2.0f * f);
  const int x = static_cast<int>(i.x), y = static_cast<int>(i.y);
  return glm::mix(glm::mix(Hash(x, y), Hash(x + 1, y), u.x), glm::mix(Hash(x, y + 1), Hash(x + 1, y + 1), u.x), u.y);
}

}  // namespace

void GlRenderer::BuildDome() {
  // The dome: a sphere seen from inside. Its uv runs around it (u) and from the zenith down (v).
  // Fine enough that the clouds, worked out at its corners, stay soft round blobs.
  auto dome = Mesh::Sphere(1.0f, 24, 48);
  glGenVertexArrays(1, &dome_vao_);
  glGenBuffers(1, &dome_vbo_);
  glGenBuffers(1, &dome_ibo_);
  glBindVertexArray(dome_vao_);
  glBindBuffer(GL_ARRAY_BUFFER, dome_vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(dome->vertices().size() * sizeof(Vertex)), dome->vertices().data(),
               GL_STATIC_DRAW);
  // Position goes to location 0 and uv to 2, with 1 left off, so the sky's vertex shader must read
  // them there.
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, dome_ibo_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(dome->indices().size() * sizeof(uint32_t)),
               dome->indices().data(), GL_STATIC_DRAW);
  glBindVertexArray(0);
  dome_indices_ = static_cast<GLsizei>(dome->indices().size());

  // Clouds, made once: noise on a plane above the camera, seen along each direction of the
  // dome, so it wraps around without a seam and thins out towards the horizon.
  constexpr int kW = 512, kH = 128;
  Image img;
  img.width = kW;
  img.height = kH;
  img.rgba.assign(static_cast<size_t>(kW) * kH * 4, 0);
  for (int y = 0; y < kH; ++y) {
    // A row stands for an angle from the zenith, taken at the pixel's middle: row 0 is about 0.35
    // degrees and row 127 about 89.65.
    const float phi = glm::pi<float>() * 0.5f * (static_cast<float>(y) + 0.5f) / kH;  // the upper half only
    const float up = std::cos(phi);
    for (int x = 0; x < kW; ++x) {
      const float theta = glm::two_pi<float>() * (static_cast<float>(x) + 0.5f) / kW;
      const glm::vec3 dir(std::sin(phi) * std::cos(theta), up, std::sin(phi) * std::sin(theta));
      // Where the direction meets the plane. Dividing by the height packs the pattern ever tighter
      // towards the horizon; the added 0.12 keeps the divisor above zero and bounds q to a length
      // of about 1.6 / 0.12 = 13.3. Straight up it is 0.
      const glm::vec2 q = glm::vec2(dir.x, dir.z) / (up + 0.12f) * 1.6f;
      // Two layers whose weights add up to 1, so the sum stays within 0 to 1. The second is 2.7
      // times finer, and its shift keeps the two grids from lining up at the zenith.
      float c = ValueNoise(q) * 0.6f + ValueNoise(q * 2.7f + 3.1f) * 0.4f;
      // Noise below 0.48 becomes clear sky and above 0.8 full cloud; 0.64, halfway, gives 0.5. The
      // second factor fades the clouds out between roughly 14 degrees and 1 degree above the
      // horizon.
      c = glm::smoothstep(0.48f, 0.8f, c) * glm::smoothstep(0.02f, 0.25f, up);
      uint8_t* p = img.At(x, y);
      p[0] = p[1] = p[2] = static_cast<uint8_t>(c * 255.0f);
      p[3] = 255;
    }
  }
  clouds_ = Texture::FromImage("clouds", std::move(img));
  // Read at the dome's corners only: a level as coarse as the dome keeps them from flickering.
  clouds_->mipmaps = true;
}

// Runs after the opaque meshes, so the depth test spares the sky's pixels behind them. The view
// matrix here only rotates, which keeps the dome centred on the eye wherever the camera goes.
void GlRenderer::DrawSky(const Camera& camera, float aspect) {
  const RenderSettings* rs = RenderSettings::Active();
  const SkyLook look = SkyOf(rs);
  const Light* light = Light::Main();
  const GameObject& o = camera.game_object();
  const glm::mat4 view_rot = glm::lookAtLH(glm::vec3(0.0f), o.Forward(), o.Up());
  Program& p = look.texture ? sky_panorama_ : sky_;
  p.Use();
  SetMat4(p.Uniform("u_view_proj"), camera.Projection(aspect) * view_rot);
  // Degrees become a fraction of a full turn, the unit of the dome's u: 90 gives 0.25.
  glUniform1f(p.Uniform("u_turn"), look.rotation / 360.0f);
  glUniform1f(p.Uniform("u_exposure"), look.exposure);
  SetVec3(p.Uniform("u_zenith"), look.zenith);
  SetVec3(p.Uniform("u_horizon"), look.horizon);
  SetVec3(p.Uniform("u_ground"), look.ground);
  // A light's direction runs away from the sun, so it is turned round to point at it. Without a
  // light the sky takes a fixed direction and a dim white sun.
  SetVec3(p.Uniform("u_sun_dir"), light ? -glm::normalize(light->Direction()) : glm::normalize(glm::vec3(0.3f, 0.6f, 0.5f)));
  SetVec3(p.Uniform("u_sun_color"), light ? Rgb(light->color) * light->intensity : glm::vec3(0.6f));
  glUniform1i(p.Uniform("u_texture"), 0);
  SetVec4(p.Uniform("u_fog"), FogOf(rs));
  SetVec3(p.Uniform("u_fog_color"), rs ? Rgb(rs->fogColor) : glm::vec3(0.7f));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, Upload(look.texture ? *look.texture : *clouds_, owner_));
  glDisable(GL_CULL_FACE);
  // The sky must leave no depth behind, as transparent meshes and particles are still to be tested
  // against the scene. Accepting equal depth lets through fragments at the far plane, where the
  // cleared buffer already holds the same value.
  glDepthMask(GL_FALSE);
  glDepthFunc(GL_LEQUAL);
  glBindVertexArray(dome_vao_);
  glDrawElements(GL_TRIANGLES, dome_indices_, GL_UNSIGNED_INT, nullptr);
  ++stats_.draw_calls;
  // Back to the state RenderFrame set before the opaque pass; it changes culling and depth writes
  // itself for the transparent one.
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
}

// Draws the live particles in at most two calls: the blended ones of all systems together, then
// the additive ones over them. Sorting across systems lets overlapping smoke from two sources
// blend in the right order. Adding gives the same sum in whatever order, so the second pass is not
// sorted.
void GlRenderer::DrawParticles(const Camera& camera, const glm::mat4& view_proj) {
  const glm::vec3 eye = camera.game_object().Position();
  const Frustum frustum(view_proj);
  for (int pass = 0; pass < 2; ++pass) {
    const bool additive = pass == 1;
    particle_data_.clear();
    struct Sorted {
      float dist;
      size_t at;
    };
    for (ParticleSystem* ps : LiveList<ParticleSystem>::Items()) {
      if ((ps->Blend() == BlendMode::kAdditive) != additive) continue;
      for (const Particle& p : ps->particles()) {
        const float size = ps->ParticleSize(p);
        // Tested one by one, with the size as radius, so a system half in view sends only its
        // visible part.
        if (!frustum.Sphere(p.position, size)) continue;
        const Color c = ps->ParticleColor(p);
        // The order the attributes of particle_vao_ expect: position, size, then colour. The
        // counts and offsets below rest on these eight floats.
        particle_data_.insert(particle_data_.end(), {p.position.x, p.position.y, p.position.z, size, c.r, c.g, c.b, c.a});
      }
    }
    const size_t count = particle_data_.size() / 8;
    if (count == 0) continue;
    if (!additive) {
      // Blended particles far to near.
      std::vector<Sorted> order(count);
      for (size_t k = 0; k < count; ++k)
        order[k] = {glm::length(glm::vec3(particle_data_[k * 8], particle_data_[k * 8 + 1], particle_data_[k * 8 + 2]) - eye), k};
      // Sorts distance and index alone; the full records are copied into that order once
      // afterwards.
      std::sort(order.begin(), order.end(), [](const Sorted& a, const Sorted& b) { return a.dist > b.dist; });
      std::vector<float> sorted(particle_data_.size());
      for (size_t k = 0; k < count; ++k)
        std::copy_n(&particle_data_[order[k].at * 8], 8, &sorted[k * 8]);
      particle_data_.swap(sorted);
    }
    particle_.Use();
    SetMat4(particle_.Uniform("u_view_proj"), view_proj);
    SetVec3(particle_.Uniform("u_right"), camera.game_object().Right());
    SetVec3(particle_.Uniform("u_up"), camera.game_object().Up());
    glUniform1f(particle_.Uniform("u_softness"), additive ? 1.6f : 1.0f);
    glUniform1i(particle_.Uniform("u_additive"), additive ? 1 : 0);
    glBindBuffer(GL_ARRAY_BUFFER, particle_buffer_);
    // New storage for each pass, so the driver need not wait for a draw that still reads the old
    // contents.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particle_data_.size() * sizeof(float)), particle_data_.data(),
                 GL_STREAM_DRAW);
    glEnable(GL_BLEND);
    // Additive particles go in without a factor, so alpha does not dim them at this stage; any
    // fading must already be in the shader's colour.
    if (additive) glBlendFunc(GL_ONE, GL_ONE);
    else glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Particles are tested against the scene but write no depth, or a near one would cut out those
    // drawn after it.
    glDepthMask(GL_FALSE);
    glBindVertexArray(particle_vao_);
    // The vertex array holds nothing per corner, so the vertex shader has to make the four corners
    // of the strip from the vertex number.
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(count));
    ++stats_.draw_calls;
    stats_.particles += static_cast<int>(count);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  glBindVertexArray(0);
}

// Draws the batch's commands in their order into the framebuffer the caller has bound.
// `skip_quads` leaves out quads at the start: RenderFrame passes 1 when the first is the
// full-screen panel its clear has already painted.
void GlRenderer::DrawUi(int width, int height, size_t skip_quads) {
  if (ui_batch_.Empty()) return;
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Colour blends as usual; the target's alpha keeps coverage, so a read-back picture is opaque.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glBindVertexArray(ui_vao_);
  glBindBuffer(GL_ARRAY_BUFFER, ui_vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(ui_batch_.vertices().size() * sizeof(UiVertex)),
               ui_batch_.vertices().data(), GL_STREAM_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(ui_batch_.indices().size() * sizeof(uint32_t)),
               ui_batch_.indices().data(), GL_STREAM_DRAW);
  glActiveTexture(GL_TEXTURE0);
  const uint32_t skip = static_cast<uint32_t>(skip_quads * 6);
  Program* bound = nullptr;
  bool blending = true;
  for (const UiDrawCommand& cmd : ui_batch_.commands()) {
    uint32_t first = cmd.first_index, count = cmd.index_count;
    // The skip is counted in indices, six a quad. With one quad skipped, a command of 18 indices
    // from 0 becomes 12 from 6, and a command of just 6 drops out. Commands past the skip are
    // untouched.
    if (first < skip) {
      const uint32_t cut = std::min(count, skip - first);
      first += cut;
      count -= cut;
    }
    if (count == 0) continue;
    Program& p = ui_[static_cast<int>(cmd.kind)];
    if (&p != bound) {
      p.Use();
      glUniform2f(p.Uniform("u_screen"), static_cast<float>(width), static_cast<float>(height));
      glUniform1i(p.Uniform("u_texture"), 0);
      bound = &p;
    }
    if (cmd.texture) glBindTexture(GL_TEXTURE_2D, Upload(*cmd.texture, owner_));
    // Blending reads every pixel back: an opaque plain quad needs none of it.
    if (cmd.opaque != !blending) {
      blending = !cmd.opaque;
      if (blending) glEnable(GL_BLEND);
      else glDisable(GL_BLEND);
    }
    // With an index buffer bound, the last argument is an offset into it in bytes, not in indices.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<uintptr_t>(first) * sizeof(uint32_t)));
    ++stats_.draw_calls;
  }
  glBindVertexArray(0);
  glDisable(GL_BLEND);
}

// Finds the opaque rectangles of the UI and stores each as two triangles, which DrawUiHoles turns
// into depth so that the 3D view is not shaded beneath them. The UI batch must be complete by
// then. A rectangle that fails a test is merely left out, which costs speed and not correctness.
void GlRenderer::GatherUiHoles(int width, int height) {
  ui_holes_.clear();
  // Kept this far inside a rectangle's edge: the view's pixels next to the UI still get drawn
  // for the filtering of a scaled view and the edge pass, which read their neighbours.
  constexpr float kMargin = 3.0f;
  // Smaller ones spare too few pixels to be worth a triangle.
  constexpr float kMinSide = 24.0f;
  const std::vector<UiVertex>& v = ui_batch_.vertices();
  const std::vector<uint32_t>& idx = ui_batch_.indices();
  const Vec2 screen(static_cast<float>(width), static_cast<float>(height));
  for (const UiDrawCommand& cmd : ui_batch_.commands()) {
    if (cmd.kind != UiKind::kSolid) continue;
    // Walks whole quads; the bound leaves out a remainder of fewer than six indices.
    for (uint32_t i = cmd.first_index; i + 6 <= cmd.first_index + cmd.index_count; i += 6) {
      // A quad as the batch lays it: corners bl, br, tr, tl of one colour, axis-aligned, opaque.
      const uint32_t b = idx[i];
      if (idx[i + 1] != b + 1 || idx[i + 2] != b + 2 || idx[i + 3] != b || idx[i + 4] != b + 2 || idx[i + 5] != b + 3)
        continue;
      const UiVertex* q = &v[b];
      if (q[0].color.a < 1.0f || q[1].color.a < 1.0f || q[2].color.a < 1.0f || q[3].color.a < 1.0f) continue;
      if (q[0].position.y != q[1].position.y || q[2].position.y != q[3].position.y || q[0].position.x != q[3].position.x ||
          q[1].position.x != q[2].position.x)
        continue;
      // Corners 0 and 2 are opposite, so their minimum and maximum give the extent whichever way y
      // runs. A side from 10 to 110 shrinks to 13 to 107, while one starting at -50 begins at the
      // screen's edge, 0.
      const Vec2 lo = glm::max(glm::min(q[0].position, q[2].position) + kMargin, Vec2(0.0f));
      const Vec2 hi = glm::min(glm::max(q[0].position, q[2].position) - kMargin, screen);
      if (hi.x - lo.x < kMinSide || hi.y - lo.y < kMinSide) continue;
      // Twelve floats a hole, for two triangles of three corners; the counts in the statistics and
      // in DrawUiHoles divide by this layout.
      ui_holes_.insert(ui_holes_.end(), {lo.x, lo.y, hi.x, lo.y, hi.x, hi.y, lo.x, lo.y, hi.x, hi.y, lo.x, hi.y});
    }
  }
  stats_.ui_holes = static_cast<int>(ui_holes_.size() / 12);
}

// Writes the holes into the depth buffer and leaves the colour alone. It has to run between the
// clear and the first mesh. The size passed is the output's, the unit the holes are stored in,
// even when the view is drawn smaller. Culling stays off afterwards; RenderFrame turns it on next.
void GlRenderer::DrawUiHoles(int width, int height) {
  if (ui_holes_.empty()) return;
  ui_depth_.Use();
  glUniform2f(ui_depth_.Uniform("u_screen"), static_cast<float>(width), static_cast<float>(height));
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  // GL writes no depth while the depth test is disabled, so the test stays on and is made to pass
  // everywhere.
  glDepthFunc(GL_ALWAYS);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(holes_vao_);
  glBindBuffer(GL_ARRAY_BUFFER, holes_vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(ui_holes_.size() * sizeof(float)), ui_holes_.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(ui_holes_.size() / 2));
  ++stats_.draw_calls;
  glBindVertexArray(0);
  glDepthFunc(GL_LESS);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// The UI is built first, because it decides whether a 3D view is needed and which parts of it are
// hidden. The cameras then draw into the output or into scene_, the result is brought to the
// output, and the UI goes on top. Sizes below 1 are raised to 1, as a minimised window may report
// 0.
void GlRenderer::RenderFrame(int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  width_ = width;
  height_ = height;
  CollectGarbage();
  stats_ = FrameStats{};
  GLuint output_fbo = 0;
  if (options_.offscreen) {
    EnsureTarget(output_, width, height, 0, true);
    output_fbo = output_.fbo;
  }
  const QualityProfile& q = Graphics::CurrentProfile();
  // At a render scale of 0.75 an output of 1920x1080 is drawn at 1440x810. The lower bound keeps a
  // tiny window from rounding to 0.
  const int rw = std::max(1, static_cast<int>(std::lround(width * q.render_scale)));
  const int rh = std::max(1, static_cast<int>(std::lround(height * q.render_scale)));
  GLint max_samples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &max_samples);
  const int samples = std::min(q.msaa_samples, static_cast<int>(max_samples));
  // The edge pass reads the view at the output's size, so it runs only where nothing scales it.
  const bool smooth = q.smooth_edges && rw == width && rh == height && samples == 0;
  // With nothing left to do to the picture afterwards, the cameras draw straight into the output
  // and scene_ is not needed.
  const bool direct = rw == width && rh == height && samples == 0 && !smooth;
  stats_.render_width = rw;
  stats_.render_height = rh;
  stats_.msaa_samples = samples;

  ui_batch_.Clear();
  if (build_ui) build_ui(ui_batch_, width, height);
  // A UI that starts with an opaque full-screen panel hides any 3D view: draw none, and let
  // the clear paint the panel.
  const std::optional<Color> cover = ui_batch_.OpaqueCover(static_cast<float>(width), static_cast<float>(height));
  stats_.ui_covers_view = cover.has_value();
  const std::vector<Camera*> cameras = cover ? std::vector<Camera*>{} : Camera::AllInOrder();
  if (!cameras.empty()) GatherUiHoles(width, height);
  if (cameras.empty()) {
    const Color c = cover ? *cover : clear_color;
    glBindFramebuffer(GL_FRAMEBUFFER, output_fbo);
    glViewport(0, 0, width, height);
    glClearColor(c.r, c.g, c.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  } else {
    GLuint scene_fbo = output_fbo;
    // True when the view reaches the output by drawing a textured triangle and not by a blit: for
    // another size, for the edge pass, and for multisampling on ES.
    const bool scaled =
        rw != width || rh != height || smooth || (samples > 0 && options_.dialect == ShaderDialect::kEs300);
    if (!direct) {
      EnsureTarget(scene_, rw, rh, samples, true, scaled);
      scene_fbo = scene_.fbo;
    }
    // Taken from the output, as the rounding of the smaller size would shift the proportions
    // slightly.
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    const Light* light = Light::Main();
    const Camera* main = Camera::main();
    const bool shadows = Graphics::ShadowsOn() && light && light->shadows && light->intensity > 0.0f;
    glm::mat4 light_view_proj(1.0f);
    bool first = true;
    for (Camera* cam : cameras) {
      const glm::mat4 view_proj = cam->Projection(aspect) * cam->View();
      // The output's height, not the scaled one, so the render scale does not change which level
      // of detail is picked.
      GatherBatches(*cam, view_proj, static_cast<float>(height));
      // There is one shadow map, fitted to the main camera; other cameras are drawn without
      // shadows.
      const bool cam_shadows = shadows && cam == main;
      if (cam_shadows) {
        light_view_proj = FitShadow(*cam, glm::normalize(light->Direction()), q.shadow_distance, q.shadow_resolution);
        GatherCasters(light_view_proj, q.shadow_resolution);
      }
      // One upload for the view and the casters, so it has to wait until both have been gathered.
      glBindBuffer(GL_ARRAY_BUFFER, instance_buffer_);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(Instance)), instances_.data(),
                   GL_STREAM_DRAW);
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(GL_LESS);
      // Needed for the clears as well: glClear leaves the depth buffer alone while depth writes
      // are masked.
      glDepthMask(GL_TRUE);
      if (cam_shadows && !caster_batches_.empty()) {
        glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo_);
        glViewport(0, 0, shadow_size_, shadow_size_);
        glClear(GL_DEPTH_BUFFER_BIT);
        // Both sides of a triangle cast, so open meshes throw a shadow from whichever side the
        // light comes.
        glDisable(GL_CULL_FACE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Pushes the stored depth away from the light, more so on steep slopes, so that a surface
        // does not shade itself through rounding.
        glPolygonOffset(2.0f, 4.0f);
        depth_.Use();
        SetMat4(depth_.Uniform("u_light_view_proj"), light_view_proj);
        for (const Batch& b : caster_batches_) {
          MeshHandle& mh = Upload(*b.mesh, owner_, instance_buffer_);
          glBindVertexArray(mh.vao);
          BindInstances(b.first);
          glDrawElementsInstanced(GL_TRIANGLES, mh.index_count, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(b.count));
          ++stats_.draw_calls;
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
      } else if (cam_shadows) {
        EnsureShadowMap(q.shadow_resolution);
        // Without casters the map is still cleared, as the view samples it and would otherwise
        // show the shadows of an earlier frame.
        glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo_);
        glClear(GL_DEPTH_BUFFER_BIT);
      }
      glBindFramebuffer(GL_FRAMEBUFFER, scene_fbo);
      glViewport(0, 0, direct ? width : rw, direct ? height : rh);
      // Depth is cleared for each camera, so a later one draws over what the earlier ones left.
      GLbitfield clear = GL_DEPTH_BUFFER_BIT;
      // The sky covers every pixel geometry leaves, so a sky camera needs no colour clear.
      if (cam->clearFlags == CameraClear::kSolidColor || (first && cam->clearFlags == CameraClear::kDepth)) {
        const Color bg = cam->clearFlags == CameraClear::kSolidColor ? cam->backgroundColor : Color(0, 0, 0, 1);
        glClearColor(bg.r, bg.g, bg.b, 1.0f);
        clear |= GL_COLOR_BUFFER_BIT;
      }
      glClear(clear);
      DrawUiHoles(width, height);
      glEnable(GL_CULL_FACE);
      glCullFace(GL_BACK);
      glFrontFace(GL_CCW);
      DrawOpaque(*cam, view_proj, light_view_proj, cam_shadows, q.shadow_resolution, false);
      if (cam->clearFlags == CameraClear::kSkybox) DrawSky(*cam, aspect);
      glDisable(GL_CULL_FACE);
      glEnable(GL_BLEND);
      // Transparent surfaces are hidden by solid ones but do not hide each other, so those drawn
      // later still blend in.
      glDepthMask(GL_FALSE);
      DrawOpaque(*cam, view_proj, light_view_proj, cam_shadows, q.shadow_resolution, true);
      glDepthMask(GL_TRUE);
      glDisable(GL_BLEND);
      DrawParticles(*cam, view_proj);
      first = false;
    }
    glDisable(GL_DEPTH_TEST);
    // OpenGL ES resolves only into a target of the same format: through our own there.
    if (!direct && !scaled && options_.dialect == ShaderDialect::kDesktop330) {
      // Multisampled at full size: the blit resolves.
      glBindFramebuffer(GL_READ_FRAMEBUFFER, scene_.fbo);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, output_fbo);
      glBlitFramebuffer(0, 0, rw, rh, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    } else if (!direct) {
      // A single-sampled scene is a texture already. A multisampled one is a renderbuffer, which
      // cannot be sampled, so it is first resolved at its own size; a resolving blit may not
      // scale.
      GLuint src = scene_.texture;
      if (samples > 0) {
        EnsureTarget(resolve_, rw, rh, 0, false, true);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, scene_.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolve_.fbo);
        glBlitFramebuffer(0, 0, rw, rh, 0, 0, rw, rh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        src = resolve_.texture;
      }
      // Scaling up by drawing one textured triangle: the software renderer's scaled blit
      // costs several times as much. The edge pass draws the same triangle.
      glBindFramebuffer(GL_FRAMEBUFFER, output_fbo);
      glViewport(0, 0, width, height);
      Program& pass = smooth ? smooth_ : present_;
      pass.Use();
      glUniform1i(pass.Uniform("u_texture"), 0);
      stats_.smooth_edges = smooth;
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, src);
      // A core profile refuses to draw without a vertex array, so an empty one is bound. It has no
      // attributes, and the shader makes the three corners from the vertex number.
      glBindVertexArray(empty_vao_);
      glDrawArrays(GL_TRIANGLES, 0, 3);
      glBindVertexArray(0);
      ++stats_.draw_calls;
    }
  }
  // The UI is drawn at the output's size after any scaling, so text stays sharp at a low render
  // scale.
  glBindFramebuffer(GL_FRAMEBUFFER, output_fbo);
  DrawUi(width, height, cover ? 1 : 0);
}

// Copies the last frame into `out`, four bytes a pixel with the top row first. Returns false
// before the first RenderFrame, or when GL has an error recorded, which includes one still pending
// from earlier calls.
bool GlRenderer::ReadPixels(Image& out) {
  if (width_ <= 0 || height_ <= 0) return false;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, options_.offscreen ? output_.fbo : 0);
  // A window's frame is in the back buffer, whose contents are undefined after a swap, so the
  // picture must be taken before that.
  if (!options_.offscreen) glReadBuffer(GL_BACK);
  out.width = width_;
  out.height = height_;
  out.rgba.assign(static_cast<size_t>(width_) * height_ * 4, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
  // GL rows start at the bottom; pictures start at the top.
  const size_t row = static_cast<size_t>(width_) * 4;
  std::vector<uint8_t> tmp(row);
  // Swaps each row with its mirror. Of 5 rows, 0 and 4 change places, then 1 and 3, and row 2
  // stays.
  for (int y = 0; y < height_ / 2; ++y) {
    uint8_t* a = &out.rgba[y * row];
    uint8_t* b = &out.rgba[(height_ - 1 - y) * row];
    std::memcpy(tmp.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, tmp.data(), row);
  }
  // Blending can leave alpha below full in the target, which would make parts of a saved picture
  // see-through.
  for (size_t k = 3; k < out.rgba.size(); k += 4) out.rgba[k] = 255;
  return glGetError() == GL_NO_ERROR;
}

}  // namespace md::gl
