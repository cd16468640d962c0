/*
 * Decides which dialog, if any, takes the back key, and keeps the key navigation switch of each
 * runtime. Modal dialogs are looked at first and end the search even when their button cannot be
 * pressed. Otherwise the first dialog whose button can be reached and accepts the tap wins.
 */
#include "platform/ui/navigation.h"

#include "platform/log.h"
#include "platform/runtime.h"
#include "platform/ui/automation.h"
#include "platform/ui/tree.h"

namespace md::ui {
namespace {

struct NavigationState {
  bool keys = true;
};

// The button a finger at its centre would reach: not covered by anything drawn above it.
bool Reachable(Runtime& rt, GameObject& button) {
  if (!button.ActiveInHierarchy() || !IsVisible(button)) return false;
  const auto r = ScreenRect(button);
  if (!r || r->width <= 0 || r->height <= 0) return false;
  // Walks up from whatever is hit at the centre, so a label or icon inside the button counts as
  // the button itself.
  for (GameObject* a = HitTest(rt, r->Center()); a; a = a->parent()) {
    if (a == &button) return true;
  }
  return false;
}

}  // namespace

void SetKeyNavigation(Runtime& rt, bool on) { rt.ModuleState<NavigationState>().keys = on; }
bool KeyNavigation(Runtime& rt) { return rt.ModuleState<NavigationState>().keys; }

void BackKeyTarget::Describe(ClassBuilder<BackKeyTarget>& c) {
  c.Field("button", &BackKeyTarget::button);
  c.Field("modal", &BackKeyTarget::modal);
}

bool RouteBackToDialog(Runtime& rt) {
  const std::vector<BackKeyTarget*> targets = rt.FindObjectsOfType<BackKeyTarget>();
  for (BackKeyTarget* d : targets) {
    if (!d->modal || !d->IsActiveAndEnabled()) continue;
    if (d->button && !d->button->IsDestroyed() && Reachable(rt, *d->button)) {
      // A refused tap is only logged here; the key still counts as taken.
      const TapResult r = Tap(rt, *d->button);
      if (!r.ok) Log::Debug("UI: back key on \"{}\" refused: {}", d->game_object().Path(), r.message);
    }
    return true;  // nothing beneath hears it
  }
  for (BackKeyTarget* d : targets) {
    if (d->modal) continue;
    if (!d->IsActiveAndEnabled() || !d->button || d->button->IsDestroyed()) continue;
    // This check, not the order of the list, keeps a covered dialog from answering before the one
    // above it.
    if (!Reachable(rt, *d->button)) continue;  // a dialog above covers it
    const TapResult r = Tap(rt, *d->button);
    if (!r.ok) {
      Log::Debug("UI: back key on \"{}\" refused: {}", d->game_object().Path(), r.message);
      continue;
    }
    return true;
  }
  return false;
}

MD_COMPONENT(BackKeyTarget);

}  // namespace md::ui
