#include "platform/render/ui_focus.h"

#include "platform/log.h"
#include "platform/runtime.h"
#include "platform/ui/automation.h"
#include "platform/ui/navigation.h"
#include "platform/ui/selectable.h"
#include "platform/ui/tree.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace md {
namespace {

struct FocusState {
  uint64_t object_id = 0;  // by id: the object may be gone by the next key
  bool ring = false;
};

struct Candidate {
  GameObject* object;
  ui::Rect rect;
};

std::vector<Candidate> Candidates(Runtime& rt) {
  std::vector<Candidate> out;
  for (ui::Button* b : ui::AllButtons(rt)) {
    GameObject& o = b->game_object();
    if (!b->IsActiveAndEnabled() || !b->IsInteractable() || !ui::IsVisible(o)) continue;
    auto r = ui::ScreenRect(o);
    if (!r || r->width <= 0 || r->height <= 0) continue;
    // Only what a tap at its centre would reach (not covered by a dialog above it).
    GameObject* hit = ui::HitTest(rt, r->Center());
    bool reaches = false;
    for (GameObject* a = hit; a && !reaches; a = a->parent()) reaches = a == &o;
    if (reaches) out.push_back({&o, *r});
  }
  return out;
}

GameObject* ById(const std::vector<Candidate>& cs, uint64_t id) {
  for (const Candidate& c : cs) {
    if (c.object->id() == id) return c.object;
  }
  return nullptr;
}

}  // namespace

void UiFocus::Move(Runtime& rt, FocusMove move) {
  FocusState& st = rt.ModuleState<FocusState>();
  if (!ui::KeyNavigation(rt)) return;
  const std::vector<Candidate> cs = Candidates(rt);
  if (cs.empty()) return;
  st.ring = true;
  const Candidate* current = nullptr;
  for (const Candidate& c : cs) {
    if (c.object->id() == st.object_id) current = &c;
  }
  auto reading_before = [](const Candidate& a, const Candidate& b) {
    if (std::abs(a.rect.y - b.rect.y) > 4.0f) return a.rect.y < b.rect.y;
    return a.rect.x < b.rect.x;
  };
  if (!current) {
    // The first key picks the first button in reading order.
    const Candidate* first = &cs.front();
    for (const Candidate& c : cs) {
      if (reading_before(c, *first)) first = &c;
    }
    st.object_id = first->object->id();
    return;
  }
  if (move == FocusMove::kNext || move == FocusMove::kPrevious) {
    std::vector<const Candidate*> order;
    for (const Candidate& c : cs) order.push_back(&c);
    std::sort(order.begin(), order.end(), [&](const Candidate* a, const Candidate* b) { return reading_before(*a, *b); });
    size_t at = 0;
    for (size_t k = 0; k < order.size(); ++k) {
      if (order[k] == current) at = k;
    }
    const size_t n = order.size();
    at = move == FocusMove::kNext ? (at + 1) % n : (at + n - 1) % n;
    st.object_id = order[at]->object->id();
    return;
  }
  // Screen y grows downwards. The nearest button ahead by the gap between the edges, not the
  // centres: a wide card above a row of buttons reaches the one right below it, not a small one
  // whose centre happens to be nearer.
  const Vec2 dir = move == FocusMove::kUp ? Vec2(0, -1) : move == FocusMove::kDown ? Vec2(0, 1)
                 : move == FocusMove::kLeft ? Vec2(-1, 0) : Vec2(1, 0);
  const bool vertical = dir.y != 0.0f;
  auto span = [vertical](const ui::Rect& r, bool along_axis) {
    const bool use_y = vertical == along_axis;
    return use_y ? Vec2(r.y, r.y + r.height) : Vec2(r.x, r.x + r.width);
  };
  const float sign = vertical ? dir.y : dir.x;
  const Vec2 from = current->rect.Center();
  const Vec2 cur_along = span(current->rect, true), cur_across = span(current->rect, false);
  const Candidate* best = nullptr;
  float best_score = std::numeric_limits<float>::max();
  for (const Candidate& c : cs) {
    if (&c == current) continue;
    const Vec2 d = c.rect.Center() - from;
    if (glm::dot(d, dir) <= 1.0f) continue;
    const Vec2 a = span(c.rect, true), x = span(c.rect, false);
    // Gap from our leading edge to its near edge (0 when they overlap along the move).
    const float gap = std::max(0.0f, sign > 0 ? a.x - cur_along.y : cur_along.x - a.y);
    // Sideways: 0 while the two overlap across the move, else the distance between them.
    const float aside = std::max({0.0f, x.x - cur_across.y, cur_across.x - x.y});
    const float centre_aside = std::abs(d.x * dir.y - d.y * dir.x);
    const float score = gap + aside * 3.0f + centre_aside * 0.05f;
    if (score < best_score) {
      best_score = score;
      best = &c;
    }
  }
  if (best) st.object_id = best->object->id();
}

GameObject* UiFocus::Focused(Runtime& rt) {
  FocusState& st = rt.ModuleState<FocusState>();
  if (!st.object_id || !ui::KeyNavigation(rt)) return nullptr;
  return ById(Candidates(rt), st.object_id);
}

bool UiFocus::Confirm(Runtime& rt) {
  GameObject* o = Focused(rt);
  if (!o) return false;
  const ui::TapResult r = ui::Tap(rt, *o);
  if (!r.ok) Log::Debug("UI: focused tap refused: {}", r.message);
  return r.ok;
}

bool UiFocus::RingVisible(Runtime& rt) { return rt.ModuleState<FocusState>().ring && ui::KeyNavigation(rt); }
void UiFocus::PointerUsed(Runtime& rt) { rt.ModuleState<FocusState>().ring = false; }
void UiFocus::Focus(Runtime& rt, const GameObject& button) { rt.ModuleState<FocusState>().object_id = button.id(); }

}  // namespace md
