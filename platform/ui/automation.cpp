/*
 * Resolves taps and pointer gestures against the UI tree and answers what is visible. Tap starts
 * from a known object and tests one obstacle after another, so its message names the first that
 * applies. TapAt and the Pointer functions start from a point: HitTest picks an object, and the
 * search climbs from there to the control that owns it. A gesture lives in the runtime's UI state
 * between calls: PointerDown fills it, PointerMove may turn it into a scroll, and PointerUp clears
 * it before any press.
 */
#include "platform/ui/automation.h"

#include "platform/ui/immediate.h"
#include "platform/ui/state.h"
#include "platform/ui/tree.h"
#include "platform/ui/walk.h"

#include <spdlog/fmt/fmt.h>

namespace md::ui {

using namespace detail;

namespace {

TapResult Fail(std::string message) { return TapResult{false, std::move(message)}; }

std::string Quoted(const GameObject& o) { return fmt::format("\"{}\"", o.Path()); }

// Rounded for messages only, so (12.4, 7.6) reads (12, 8); the hit tests use the exact point.
std::string Point(Vec2 p) { return fmt::format("({:.0f}, {:.0f})", p.x, p.y); }

// Why an object is not visible, or empty when it is.
std::string Invisibility(const GameObject& o) {
  // The climb goes on to the root after the first canvas, because a disabled canvas or a
  // zero-alpha group further up hides the object just the same.
  bool under_canvas = false;
  for (const GameObject* p = &o; p; p = p->parent()) {
    for (const auto& c : p->components()) {
      if (c->IsDestroyed()) continue;
      if (auto* canvas = dynamic_cast<const Canvas*>(c.get())) {
        under_canvas = true;
        if (!canvas->enabled()) return "its canvas " + Quoted(*p) + " is disabled";
      } else if (auto* g = dynamic_cast<const CanvasGroup*>(c.get())) {
        if (g->enabled() && g->alpha <= 0.0f)
          return "the CanvasGroup on " + Quoted(*p) + " has alpha 0";
      }
    }
  }
  return under_canvas ? std::string() : "it is not under a canvas";
}

// The nearest enabled Button, Slider or Scrollbar on the object or above it.
Selectable* NearestSelectable(GameObject& hit) {
  for (GameObject* o = &hit; o; o = o->parent()) {
    for (const auto& c : o->components()) {
      auto* s = dynamic_cast<Selectable*>(c.get());
      // Disabled controls are passed over and the climb continues, but one that is merely not
      // interactable is returned. It therefore swallows the tap instead of handing it to a control
      // above.
      if (s && s->enabled() && !s->IsDestroyed()) return s;
    }
  }
  return nullptr;
}

ScrollRect* NearestScrollRect(GameObject& hit) {
  for (GameObject* o = &hit; o; o = o->parent()) {
    if (auto* s = o->GetComponent<ScrollRect>(); s && s->enabled()) return s;
  }
  return nullptr;
}

// Presses a button or moves a slider or scroll bar to the point.
void Operate(Selectable& s, Vec2 point) {
  if (auto* b = dynamic_cast<Button*>(&s)) {
    b->Press();
  } else if (auto* sl = dynamic_cast<Slider*>(&s)) {
    sl->DragTo(point);
  } else if (auto* sb = dynamic_cast<Scrollbar*>(&s)) {
    sb->DragTo(point);
  }
}

}  // namespace

TapResult Tap(Runtime& rt, GameObject& target) {
  const std::string name = Quoted(target);
  if (target.IsDestroyed()) return Fail(name + " is destroyed");
  if (!target.ActiveInHierarchy()) {
    const GameObject* off = &target;
    for (const GameObject* p = &target; p; p = p->parent()) {
      if (!p->active_self()) off = p;  // report the topmost hidden one: showing it is the fix
    }
    return Fail(name + " is hidden" +
                (off == &target ? "" : " (" + Quoted(*off) + " is inactive)"));
  }
  Button* button = target.GetComponent<Button>();
  if (!button) return Fail(name + " has no Button");
  if (const std::string why = Invisibility(target); !why.empty()) {
    return Fail(name + " is not visible: " + why);
  }
  if (!button->enabled()) return Fail(name + " cannot be tapped: its Button is disabled");
  if (!button->interactable) return Fail(name + " is not interactable");
  if (const Component* group = button->BlockingGroup()) {
    return Fail(name + " is not interactable: the CanvasGroup on " + Quoted(group->game_object()) +
                " switches interaction off");
  }

  const auto rect = ScreenRect(target);
  const Vec2 centre = rect ? rect->Center() : Vec2(0.0f);
  bool reached = false;
  bool takes_rays = true;
  Rect clip;
  const GameObject* blocker = nullptr;
  // Only nodes visited after the target are drawn over it, hence the reached flag. Descendants do
  // not count as cover, since a tap on a button's own label climbs to the button. A blocker must
  // contain the centre in both its rectangle and its clip, so its scrolled-away part covers
  // nothing.
  Walk(rt, [&](const Node& n, const Parts& p) {
    if (n.object == &target) {
      reached = true;
      takes_rays = n.blocks;
      clip = n.clip;
    } else if (reached && n.blocks && p.HasRaycastTarget() && n.clip.Contains(centre) &&
               n.screen.Contains(centre) && !IsDescendantOf(*n.object, target)) {
      blocker = n.object;  // later in drawing order is higher: keep the last
    }
    return true;
  });
  if (!reached) return Fail(name + " is not drawn (its canvas is not live)");
  if (!takes_rays) {
    // Each match on the way up replaces the last, so the message names the outermost group that
    // has to change.
    const GameObject* group = &target;
    for (const GameObject* o = &target; o; o = o->parent()) {
      if (auto* g = o->GetComponent<CanvasGroup>(); g && g->enabled() && !g->blocksRaycasts)
        group = o;
    }
    return Fail(name + " takes no taps: the CanvasGroup on " + Quoted(*group) +
                " has blocksRaycasts off");
  }
  if (!clip.Contains(centre)) {
    return Fail(name + " is outside the visible area at its centre " + Point(centre) +
                " (off screen or scrolled out of view)");
  }
  if (blocker) {
    return Fail(name + " is covered at its centre " + Point(centre) + " by " + Quoted(*blocker));
  }
  button->Press();
  return TapResult{true, "tapped " + name};
}

TapResult Tap(Runtime& rt, std::string_view path) {
  std::string error;
  GameObject* o = rt.Find(path, &error);
  if (!o) return Fail(error);
  return Tap(rt, *o);
}

TapResult TapAt(Runtime& rt, Vec2 point) {
  GameObject* hit = HitTest(rt, point);
  if (!hit) return Fail("nothing takes a tap at " + Point(point));
  Selectable* s = NearestSelectable(*hit);
  if (!s)
    return Fail("the tap at " + Point(point) + " landed on " + Quoted(*hit) +
                ", which is not part of a button");
  const std::string name = Quoted(s->game_object());
  if (!s->IsInteractable()) return Fail(name + " is not interactable");
  // The point matters to sliders and scroll bars only; a button is pressed at once, without a
  // separate release.
  Operate(*s, point);
  return TapResult{true, "tapped " + name + " at " + Point(point)};
}

void PointerDown(Runtime& rt, Vec2 point) {
  UiState::Pointer& p = State(rt).pointer;
  // A new press drops whatever an unfinished gesture left behind.
  p = UiState::Pointer{};
  p.down = true;
  p.start = p.last = point;
  GameObject* hit = HitTest(rt, point);
  if (!hit) return;
  // Noted before the control is checked, so a list can be dragged by its background or by a button
  // that is not interactable.
  p.scroll = NearestScrollRect(*hit);
  Selectable* s = NearestSelectable(*hit);
  if (!s || !s->IsInteractable()) return;
  p.target = s;
  if (!dynamic_cast<Button*>(s)) Operate(*s, point);  // sliders jump to the finger at once
}

void PointerMove(Runtime& rt, Vec2 point) {
  UiState::Pointer& p = State(rt).pointer;
  if (!p.down) return;
  const Vec2 delta = point - p.last;
  p.last = point;
  // A held slider or scroll bar keeps the pointer even when it leaves the control, and returning
  // here means that it never scrolls the view around it.
  if (p.target && !dynamic_cast<Button*>(p.target)) {
    Operate(*p.target, point);
    return;
  }
  if (!p.scroll) return;
  if (!p.scrolling && glm::length(point - p.start) > kDragThreshold) {
    p.scrolling = true;  // from here on it is a drag: the button under the finger lets go
    p.target = nullptr;
    // The first drag covers the whole way from the start, so the content catches up with the
    // finger: moves to 6 and then 14 pixels scroll nothing, then 14.
    p.scroll->DragBy(point - p.start);
    return;
  }
  if (p.scrolling) p.scroll->DragBy(delta);
}

void PointerUp(Runtime& rt, Vec2 point) {
  UiState::Pointer& p = State(rt).pointer;
  if (!p.down) return;
  Selectable* target = p.target;
  const bool scrolling = p.scrolling;
  // Target and scrolling are copied out first because p refers to the shared state. Clearing it
  // before Press lets code run by the button find an idle pointer.
  p = UiState::Pointer{};
  auto* button = dynamic_cast<Button*>(target);
  if (!button || scrolling) return;
  // A button takes the tap when released over itself, still interactable.
  GameObject* hit = HitTest(rt, point);
  // The hit test is repeated at the release point, so sliding off the button cancels the press,
  // while ending on one of its children still counts.
  if (hit && NearestSelectable(*hit) == button && button->IsInteractable()) button->Press();
}

// Ignores clipping and cover: an object scrolled out of view still counts as visible here.
bool IsVisible(const GameObject& o) {
  return !o.IsDestroyed() && o.ActiveInHierarchy() && Invisibility(o).empty();
}

std::vector<std::string> VisibleTexts(Runtime& rt) {
  std::vector<std::string> out;
  Walk(rt, [&](const Node& n, const Parts& p) {
    for (int i = 0; i < p.graphic_count; ++i) {
      const auto* t = dynamic_cast<const Text*>(p.graphics[i]);
      // Overlap is enough, so a line that is half scrolled out is still listed.
      if (t && !t->text.empty() && t->color.a * n.alpha > 0.0f && n.screen.Overlaps(n.clip)) {
        out.push_back(t->text);
      }
    }
    return true;
  });
  for (const ImmediateLabel& l : ImmediateGui::Labels(rt)) {
    if (!l.text.empty() && l.style.color.a > 0.0f) out.push_back(l.text);
  }
  return out;
}

std::vector<Button*> AllButtons(Runtime& rt) { return rt.FindObjectsOfType<Button>(true); }

}  // namespace md::ui
