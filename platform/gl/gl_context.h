#pragma once
// An OpenGL 3.3 core context without a window (EGL on Mesa's surfaceless platform), for
// pictures taken in tests, headless screenshots and benchmarks. Needs no display server.

#include <memory>
#include <string>

namespace md::gl {

class HeadlessContext {
 public:
  // Creates the context and makes it current on this thread; nullptr with the reason when the
  // machine offers no EGL device. `es`: an OpenGL ES 3.0 context instead (what phones have),
  // to check the renderer stays inside it.
  static std::unique_ptr<HeadlessContext> Create(std::string* error, bool es = false);
  ~HeadlessContext();
  HeadlessContext(const HeadlessContext&) = delete;
  HeadlessContext& operator=(const HeadlessContext&) = delete;

  void MakeCurrent();
  // "llvmpipe (LLVM 15.0.6, 256 bits)" and the like.
  std::string RendererName() const;

 private:
  HeadlessContext() = default;
  void* display_ = nullptr;
  void* context_ = nullptr;
};

}  // namespace md::gl
