/*
 * Keeps one list of labels per runtime, stamped with its frame number, so stale labels are dropped
 * on the next write or hidden on read.
 */
#include "platform/ui/immediate.h"

#include "platform/ui/state.h"

namespace md::ui {

void ImmediateGui::Label(const Rect& rect, std::string text, const LabelStyle& style) {
  Runtime& rt = Runtime::Current();
  UiState& s = State(rt);
  const uint64_t frame = rt.time().frame;
  if (s.label_frame != frame) {
    s.labels.clear();  // keeps its capacity for the next frame
    s.label_frame = frame;
  }
  s.labels.push_back(ImmediateLabel{rect, std::move(text), style});
}

const std::vector<ImmediateLabel>& ImmediateGui::Labels() { return Labels(Runtime::Current()); }

const std::vector<ImmediateLabel>& ImmediateGui::Labels(Runtime& rt) {
  static const std::vector<ImmediateLabel> kNone;
  const UiState& s = State(rt);
  // Old labels may still sit in the list, so the stamp decides; kNone is static because a
  // reference is returned.
  return s.label_frame == rt.time().frame ? s.labels : kNone;
}

}  // namespace md::ui
