#pragma once
// The game's own loop when it draws: a window with sound and input, or (with --headless and
// --screenshot) an offscreen picture. A --script without --headless plays in the window: each
// frame polls SDL's events into the input, steps the game at the fixed --frame-step, draws and
// swaps, and the report is the headless runner's. Kept apart from main.cpp so the headless
// runner's loop stays as it is.

#include "app/game.h"
#include "app/options.h"

namespace md {

// True for a window run (no --headless, with or without --script) and for a headless
// --screenshot run.
bool WantsWindowLoop(const AppOptions& options);
// Starts the game and runs it until quit; returns the process exit code.
int RunWindowLoop(Game& game);

// Seconds since this process started (from the kernel's record), for the start-up figure.
double ProcessAgeSeconds();

}  // namespace md
