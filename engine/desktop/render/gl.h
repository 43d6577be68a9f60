#pragma once
// OpenGL for the renderer: the front-end's one GL header (3.3 core on the
// desktop, WebGL 2 in the browser). The renderer keeps to what both have and
// chooses its shaders' prelude from the context (shader.h).

#include "engine/desktop/gl.h"
