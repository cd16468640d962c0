// Automation step for QA pictures of a scenario's moment (an ad on screen, a dialog open):
//   {"screenshot": "/tmp/shots/ad.png"}                  the current frame as a PNG, 1280 x 720
//   {"screenshot": "ad.png", "width": 1920, "height": 1080}
// Headless, the picture comes from an offscreen GL context made at the first such step; a machine
// without one fails the step with the reason. The runtime keeps its UI size, so taps are
// unchanged. In a window run it is the window's frame, at the window's size.

#include "app/runner.h"

#include "platform/gl/gl_context.h"
#include "platform/gl/gl_renderer.h"
#include "platform/log.h"
#include "platform/render/image.h"
#include "platform/render/ui_draw.h"
#include "platform/ui/screen.h"

#include <memory>
#include <string>

namespace md {
namespace {

using Json = nlohmann::json;

struct Picture {
  std::unique_ptr<gl::HeadlessContext> context;
  std::unique_ptr<gl::GlRenderer> renderer;
  std::string failure;  // why there is none, once tried
};

StepResult Screenshot(Runner& r, const Json& step) {
  if (!step["screenshot"].is_string() || step["screenshot"].get<std::string>().empty()) {
    return {false, "screenshot takes the PNG file to write"};
  }
  const int width = step.value("width", ui::Screen::kDefaultWidth);
  const int height = step.value("height", ui::Screen::kDefaultHeight);
  if (width < 16 || height < 16 || width > 8192 || height > 8192) {
    return {false, "width and height must be 16 to 8192 pixels"};
  }
  if (r.picture_taker()) return r.picture_taker()(step["screenshot"].get<std::string>());
  Runtime& rt = r.game().runtime();
  // Kept with the runtime: its meshes and textures live on this context's GPU side.
  Picture& pic = rt.ModuleState<Picture>();
  if (!pic.renderer && pic.failure.empty()) {
    std::string why;
    pic.context = gl::HeadlessContext::Create(&why);
    gl::RendererOptions options;
    options.offscreen = true;
    if (pic.context) pic.renderer = gl::GlRenderer::Create(options, &why);
    if (!pic.renderer) pic.failure = why.empty() ? "no renderer" : why;
  }
  if (!pic.renderer) return {false, "no offscreen picture: " + pic.failure};
  pic.context->MakeCurrent();

  const Vec2 ui_size = ui::Screen::Size(rt);
  ui::Screen::SetSize(rt, width, height);
  pic.renderer->build_ui = [&rt](UiBatch& batch, int w, int h) { DrawUi(rt, batch, w, h); };
  pic.renderer->RenderFrame(width, height);
  ui::Screen::SetSize(rt, static_cast<int>(ui_size.x), static_cast<int>(ui_size.y));

  Image img;
  std::string why;
  const std::string path = step["screenshot"].get<std::string>();
  if (!pic.renderer->ReadPixels(img)) return {false, "cannot read the frame"};
  if (!WritePng(path, img, &why)) return {false, "cannot write " + path + ": " + why};
  return {true, "wrote " + path + " (" + std::to_string(width) + "x" + std::to_string(height) + ")"};
}

[[maybe_unused]] const bool registered = [] {
  Runner::AddStep("screenshot", Screenshot);
  return true;
}();

}  // namespace
}  // namespace md
