#pragma once
// Keys that move through screens rather than drive:
//  - key navigation: whether arrows, Tab and the d-pad walk the UI focus (on unless a screen
//    turns it off; a mission does while the player drives, so steering keys stay steering keys);
//  - the back key and dialogs: a dialog marked with BackKeyTarget takes the back key while it is
//    the topmost one shown, and presses its own close button; the screen below never sees it. A
//    modal one (a full-screen ad) takes the key even before its close button shows, and then
//    does nothing with it.

#include "platform/registry.h"

namespace md {
class Runtime;
}

namespace md::ui {

void SetKeyNavigation(Runtime& rt, bool on);
bool KeyNavigation(Runtime& rt);

// On the dialog's root object; `button` is what the back key presses (its close or "no").
class BackKeyTarget : public Component {
 public:
  static void Describe(ClassBuilder<BackKeyTarget>& c);
  GameObject* button = nullptr;
  // Covers the whole screen above every dialog: while it is shown the back key never passes
  // beneath it, whether or not its button is out yet.
  bool modal = false;
};

// The back key was pressed this frame: the topmost shown dialog whose button a tap would reach
// takes it (the button is tapped). True when a dialog took it.
bool RouteBackToDialog(Runtime& rt);

}  // namespace md::ui
