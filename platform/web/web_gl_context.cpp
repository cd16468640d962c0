// A page has exactly one GL context, the canvas's: no offscreen one can be made. Pictures of a
// scenario (the screenshot step) come from the canvas instead (md_web_run_script's picture taker).
#include "platform/gl/gl_context.h"

namespace md::gl {

std::unique_ptr<HeadlessContext> HeadlessContext::Create(std::string* error, bool) {
  if (error) *error = "a page has no offscreen GL context";
  return nullptr;
}

HeadlessContext::~HeadlessContext() = default;
void HeadlessContext::MakeCurrent() {
  (void)display_;  // never made here
  (void)context_;
}
std::string HeadlessContext::RendererName() const { return "WebGL 2"; }

}  // namespace md::gl
