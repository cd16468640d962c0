#pragma once
// What a drawing backend offers the app: draw the live scene into the current target and read
// the picture back. Game code never calls this; it only sets up components and settings.

#include "platform/render/image.h"

#include <cstdint>

namespace md {

struct FrameStats {
  int draw_calls = 0;
  int instances = 0;       // mesh instances drawn in the main pass
  int triangles = 0;       // of those instances
  int culled = 0;          // skipped: outside the view or past the draw distance
  int shadow_casters = 0;  // instances drawn into the shadow map
  int particles = 0;
  int render_width = 0;    // size of the 3D pass (render scale applied)
  int render_height = 0;
  int shadow_resolution = 0;  // 0: no shadow pass this frame
  int msaa_samples = 0;
  bool smooth_edges = false;  // the edge pass ran over the 3D view
  bool ui_covers_view = false;  // an opaque full-screen UI panel: no 3D view was drawn
  int ui_holes = 0;             // opaque UI rectangles the 3D view was not shaded under
};

class Renderer {
 public:
  virtual ~Renderer() = default;
  // Draws every live camera's view, then the UI, into a target of `width` × `height` pixels.
  virtual void RenderFrame(int width, int height) = 0;
  // The last drawn frame, top row first.
  virtual bool ReadPixels(Image& out) = 0;
  virtual const FrameStats& stats() const = 0;
};

}  // namespace md
