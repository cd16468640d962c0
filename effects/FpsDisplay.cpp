/*
 * Counts late updates over a window of at least `interval` seconds, turns the count into a
 * whole-number rate, and redraws the last result on each late update.
 */
#include "effects/FpsDisplay.h"

#include "platform/runtime.h"
#include "platform/ui/immediate.h"
#include "platform/ui/screen.h"

namespace md {

void FpsDisplay::Describe(ClassBuilder<FpsDisplay>& c) {
  c.Field("interval", &FpsDisplay::interval);
  c.Field("fps", &FpsDisplay::fps);
  c.Field("flameCnt", &FpsDisplay::flameCnt);
}

void FpsDisplay::OnStart() { startTime = static_cast<float>(Time::Now()); }

void FpsDisplay::OnLateUpdate() {
  const float now = static_cast<float>(Time::Now());
  dt = now - startTime;
  ++flameCnt;
  // The second test prevents a division by zero when `interval` is 0 and no time has passed.
  if (dt >= interval && dt > 0.0f) {
    // The window's measured length divides, not `interval`: 13 frames in 0.21 s give 61.9, cut to
    // 61.
    fps = static_cast<int>(static_cast<float>(flameCnt) / dt);
    flameCnt = 0;
    startTime = now;
  }
  const int h = ui::Screen::Height();
  const int w = ui::Screen::Width();
  ui::LabelStyle style;
  style.fontSize = h / 10;
  ui::ImmediateGui::Label(ui::Rect{0.0f, static_cast<float>(h - h / 10), static_cast<float>(w),
                                   static_cast<float>(h / 10)},
                          "FPS:" + std::to_string(fps), style);
}

MD_COMPONENT(FpsDisplay);

}  // namespace md
