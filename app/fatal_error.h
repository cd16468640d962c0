#pragma once
// A start-up failure the player must see: the game cannot open its window, has no OpenGL 3.3,
// finds no content... A line on stderr and in the log always; a message box as well when the run
// has a player in front of a display (a window run without --script).

#include <string>

namespace md {

// The log file a message box points the player to (empty: none).
void SetFatalErrorLogPath(const std::string& path);

// Reports `message` and returns kExitCannotStart, for `return ShowFatalError(...)`.
int ShowFatalError(const std::string& message, bool may_show_box);

}  // namespace md
