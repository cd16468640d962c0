/*
 * Turns scene meshes, textures and shader source into GL objects and keeps them current. Each mesh
 * or texture carries a slot holding its GL handle and the version last uploaded; Upload makes a
 * handle when the slot has none for this owner, and resends data when the versions differ. Handles
 * never delete GL names themselves but queue them on a shared garbage list. Programs are separate:
 * Build compiles and links, and Uniform then looks up locations in the result.
 */
#include "platform/gl/gl_resources.h"

#include <cstddef>

namespace md::gl {
namespace {

// Returns 0 on failure, with the stage and the driver's log in `error` when it is given.
GLuint Compile(GLenum kind, ShaderDialect dialect, const char* source, const std::string& defines, std::string* error) {
  const std::string_view pre = VersionPreamble(dialect);
  // The version preamble goes first because GLSL accepts #version only ahead of other code; the
  // defines follow so that they can switch parts of the source.
  const char* parts[3] = {pre.data(), defines.c_str(), source};
  // A string_view need not end in a zero byte, so its length is passed; -1 tells GL that the
  // source is zero-terminated.
  const GLint lengths[3] = {static_cast<GLint>(pre.size()), static_cast<GLint>(defines.size()), -1};
  GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 3, parts, lengths);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    if (error) *error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

// A mesh may die where no GL context is current, so the names are only queued. If the list is
// already gone, nothing is done.
MeshHandle::~MeshHandle() {
  if (auto g = garbage_.lock()) {
    g->vertex_arrays.push_back(vao);
    g->buffers.push_back(vbo);
    g->buffers.push_back(ibo);
  }
}

TextureHandle::~TextureHandle() {
  if (auto g = garbage_.lock()) g->textures.push_back(texture);
}

MeshHandle& Upload(const Mesh& mesh, const GlOwner& owner, GLuint instance_buffer) {
  GpuSlot& slot = mesh.gpu();
  auto* handle = dynamic_cast<MeshHandle*>(slot.handle.get());
  // A handle with another owner's serial holds names that mean nothing to this one, so it is
  // replaced like a missing handle.
  if (!handle || handle->owner() != owner.serial) {
    auto fresh = std::make_unique<MeshHandle>(owner);
    handle = fresh.get();
    glGenVertexArrays(1, &handle->vao);
    glGenBuffers(1, &handle->vbo);
    glGenBuffers(1, &handle->ibo);
    glBindVertexArray(handle->vao);
    glBindBuffer(GL_ARRAY_BUFFER, handle->vbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
    // The vertex array records this index buffer binding, so it must be made while the array is
    // bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, handle->ibo);
    glBindBuffer(GL_ARRAY_BUFFER, instance_buffer);
    // Slots 3 to 7 advance once per instance: five slots of four floats cover the 20 floats of an
    // Instance. Their pointers are not set here.
    for (GLuint k = 3; k <= 7; ++k) {
      glEnableVertexAttribArray(k);
      glVertexAttribDivisor(k, 1);
    }
    glBindVertexArray(0);
    slot.handle = std::move(fresh);
    // The new buffers are empty; 0 differs from any nonzero mesh version, so the data is sent
    // below.
    slot.uploaded_version = 0;
  }
  if (slot.uploaded_version != mesh.version()) {
    // Binding the vertex array also brings back its index buffer, which the second glBufferData
    // fills. The GL_ARRAY_BUFFER binding is not part of that state and needs its own call.
    glBindVertexArray(handle->vao);
    glBindBuffer(GL_ARRAY_BUFFER, handle->vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices().size() * sizeof(Vertex)),
                 mesh.vertices().data(), GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices().size() * sizeof(uint32_t)),
                 mesh.indices().data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    handle->index_count = static_cast<GLsizei>(mesh.indices().size());
    slot.uploaded_version = mesh.version();
  }
  return *handle;
}

// The texture is left bound to the active unit only when an upload happens, so callers can't rely
// on the binding.
GLuint Upload(const Texture& texture, const GlOwner& owner) {
  GpuSlot& slot = texture.gpu();
  auto* handle = dynamic_cast<TextureHandle*>(slot.handle.get());
  if (!handle || handle->owner() != owner.serial) {
    auto fresh = std::make_unique<TextureHandle>(owner);
    handle = fresh.get();
    glGenTextures(1, &handle->texture);
    slot.handle = std::move(fresh);
    slot.uploaded_version = 0;
  }
  if (slot.uploaded_version != texture.version()) {
    const Image& img = texture.image();
    glBindTexture(GL_TEXTURE_2D, handle->texture);
    // Rows are tightly packed. With GL's default alignment of 4, a one-channel row 5 pixels wide
    // would be read as 8 bytes and the image would skew.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (img.Empty()) {
      const uint8_t magenta[4] = {255, 0, 255, 255};
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, magenta);
    } else if (texture.format == TextureFormat::kR8) {
      // Here `rgba` is read as one byte a pixel, despite its name.
      glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, img.width, img.height, 0, GL_RED, GL_UNSIGNED_BYTE, img.rgba.data());
    } else {
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
    }
    const bool mips = texture.mipmaps && !img.Empty();
    if (mips) glGenerateMipmap(GL_TEXTURE_2D);
    // Wrap and filter settings are applied only along with an upload, so changing them takes
    // effect once the texture's version changes.
    const GLint wrap = texture.wrap == TextureWrap::kRepeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, texture.linear_filter ? GL_LINEAR : GL_NEAREST);
    // A mipmap filter on a texture without mip levels would leave it incomplete, so `mips` picks
    // the family first. Linear filtering with mips but no level blending gives
    // GL_LINEAR_MIPMAP_NEAREST.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    mips ? (!texture.linear_filter         ? GL_NEAREST_MIPMAP_NEAREST
                            : texture.blend_mip_levels ? GL_LINEAR_MIPMAP_LINEAR
                                                       : GL_LINEAR_MIPMAP_NEAREST)
                         : (texture.linear_filter ? GL_LINEAR : GL_NEAREST));
    slot.uploaded_version = texture.version();
  }
  return handle->texture;
}

Program::~Program() {
  if (id_) glDeleteProgram(id_);
}

bool Program::Build(ShaderDialect dialect, const char* vertex, const char* fragment, std::string* error,
                    const std::string& defines) {
  GLuint vs = Compile(GL_VERTEX_SHADER, dialect, vertex, defines, error);
  if (!vs) return false;
  GLuint fs = Compile(GL_FRAGMENT_SHADER, dialect, fragment, defines, error);
  if (!fs) {
    glDeleteShader(vs);
    return false;
  }
  id_ = glCreateProgram();
  glAttachShader(id_, vs);
  glAttachShader(id_, fs);
  glLinkProgram(id_);
  // Attached shaders are only marked for deletion here and go away with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(id_, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(id_, sizeof log, nullptr, log);
    if (error) *error = std::string("link: ") + log;
    glDeleteProgram(id_);
    // Back to 0, so the destructor does not delete the program again.
    id_ = 0;
    return false;
  }
  return true;
}

// Call after a successful Build. A name the linker dropped gives -1, which is cached too and which
// glUniform calls ignore.
GLint Program::Uniform(const char* name) {
  auto it = uniforms_.find(name);
  if (it != uniforms_.end()) return it->second;
  const GLint loc = glGetUniformLocation(id_, name);
  uniforms_.emplace(name, loc);
  return loc;
}

}  // namespace md::gl
