#pragma once
// The application going to the background and coming back: what the game hears and what falls silent.

namespace md {
class Runtime;

// Tells the runtime's live components (OnApplicationPause) and every ad network, and holds the
// sound while away; on return the sound is as it was. The same state twice does nothing.
void SetApplicationPaused(Runtime& rt, bool paused);

}  // namespace md
