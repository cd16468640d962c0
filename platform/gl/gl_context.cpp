/*
 * Makes an OpenGL or OpenGL ES context that belongs to no window, through EGL's surfaceless
 * platform. Create checks for the platform, initialises the display, picks a config, creates the
 * context and makes it current. The object is built once all of that has worked, so MakeCurrent
 * and the destructor have both handles to work with. There is no default framebuffer, so drawing
 * needs a framebuffer object.
 */
#include "platform/gl/gl_context.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>

namespace md::gl {

std::unique_ptr<HeadlessContext> HeadlessContext::Create(std::string* error, bool es) {
  auto fail = [&](const char* what) -> std::unique_ptr<HeadlessContext> {
    if (error) {
      char buf[160];
      std::snprintf(buf, sizeof buf, "%s (EGL error 0x%x)", what, static_cast<unsigned>(eglGetError()));
      *error = buf;
    }
    return nullptr;
  };
  // Asked of no display, as this is a client extension and no display exists yet.
  if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
    if (error) *error = "EGL has no surfaceless platform (EGL_MESA_platform_surfaceless)";
    return nullptr;
  }
  EGLDisplay display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY) return fail("no surfaceless EGL display");
  EGLint major = 0, minor = 0;
  if (!eglInitialize(display, &major, &minor)) return fail("EGL initialisation failed");
  if (!eglBindAPI(es ? EGL_OPENGL_ES_API : EGL_OPENGL_API)) return fail("EGL cannot bind the OpenGL API");
  const EGLint config_attribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                   es ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  eglChooseConfig(display, config_attribs, &config, 1, &count);
  const EGLint gl_attribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                               EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
  const EGLint es_attribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
  const EGLint* context_attribs = es ? es_attribs : gl_attribs;
  // With no matching config the context is made without one; no surface is attached to it here, so
  // none has to match.
  EGLContext context = eglCreateContext(display, count > 0 ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT,
                                        context_attribs);
  if (context == EGL_NO_CONTEXT) return fail(es ? "cannot create an OpenGL ES 3.0 context" : "cannot create an OpenGL 3.3 core context");
  if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
    eglDestroyContext(display, context);
    return fail("cannot make the context current");
  }
  auto ctx = std::unique_ptr<HeadlessContext>(new HeadlessContext());
  ctx->display_ = display;
  ctx->context_ = context;
  return ctx;
}

HeadlessContext::~HeadlessContext() {
  auto display = static_cast<EGLDisplay>(display_);
  // Releases whatever context this thread has current, so a caller using a second one must call
  // its MakeCurrent again. EGL puts off destroying a context that is still current.
  eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglDestroyContext(display, static_cast<EGLContext>(context_));
  // The display is shared by every context of the process; terminating it would pull the
  // ground from under a second context made later, so it stays initialised.
}

void HeadlessContext::MakeCurrent() {
  eglMakeCurrent(static_cast<EGLDisplay>(display_), EGL_NO_SURFACE, EGL_NO_SURFACE,
                 static_cast<EGLContext>(context_));
}

std::string HeadlessContext::RendererName() const {
  // Asks the current context, so this one must be current for the name to be its own.
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return name ? name : "";
}

}  // namespace md::gl
