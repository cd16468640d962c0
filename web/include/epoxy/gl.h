// The browser build draws through WebGL 2, which is OpenGL ES 3.0: no loader, the functions
// come straight from emscripten's GL library.
#pragma once
#include <GLES3/gl3.h>
